// The key decoder. The input is read two ways:
// - as raw bytes fed straight in: whatever comes, Feed never hands out ESC
//   (only Flush does, for a lone ESC) or DEL (it becomes backspace);
// - as a script of pieces a terminal or telnet client sends (plain bytes,
//   complete escape sequences, telnet commands, a lone ESC or a cut-off
//   sequence followed by a quiet line), each with the keys it must give.
//   Quiet lines are handled as the session does: Flush when InEscape.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kIac = 0xFF;

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool More() const { return at_ < size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Run {
  platform::KeyDecoder decoder;
  std::string keys;

  void Send(std::uint8_t byte) {
    if (auto key = decoder.Feed(byte)) keys.push_back(static_cast<char>(*key));
  }
  void Send(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) Send(b);
  }
  void Quiet() {
    if (decoder.InEscape()) {
      if (auto key = decoder.Flush()) keys.push_back(static_cast<char>(*key));
    }
  }
};

void RawBytes(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    if (auto key = decoder.Feed(data[i])) {
      fuzz::Check(*key != kEsc, "Feed gave ESC");
      fuzz::Check(*key != 0x7F, "Feed gave DEL");
    }
  }
  if (auto key = decoder.Flush()) fuzz::Check(*key == kEsc, "Flush gave a key other than ESC");
}

void Scripted(const std::uint8_t* data, std::size_t size) {
  Script script(data, size);
  Run run;
  std::string want;
  bool afterCr = false;  // the last key was Enter: a LF or NUL now is part of it
  while (script.More()) {
    const std::uint8_t op = script.Next();
    switch (op & 0x0F) {
      default: {  // a plain byte
        const std::uint8_t b = script.Next();
        if (b == kEsc) break;
        if (b == kIac) {
          run.Send({kIac, kIac});
          want.push_back(static_cast<char>(kIac));
          afterCr = false;
          break;
        }
        run.Send(b);
        if (afterCr && (b == '\n' || b == '\0')) {
          afterCr = false;
          break;
        }
        want.push_back(static_cast<char>(b == 0x7F ? '\b' : b));
        afterCr = b == '\r';
        break;
      }
      case 8: {  // CSI: parameters and intermediates, then a final byte
        run.Send({kEsc, '['});
        for (int n = script.Next() & 31; n > 0; --n) run.Send(0x20 + (script.Next() & 0x1F));
        run.Send(0x40 + script.Next() % 63);
        afterCr = false;
        break;
      }
      case 9:  // SS3 and any byte
        run.Send({kEsc, 'O', script.Next()});
        afterCr = false;
        break;
      case 10: {  // Alt+key
        std::uint8_t key = 0x20 + script.Next() % 96;
        if (key == '[' || key == 'O') key = 'a';
        run.Send({kEsc, key});
        afterCr = false;
        break;
      }
      case 11: {  // a two-byte telnet command
        std::uint8_t command = script.Next();
        if (command == kIac || (command >= 250 && command <= 254)) command = 241;  // NOP
        run.Send({kIac, command});
        afterCr = false;
        break;
      }
      case 12:  // WILL, WONT, DO, DONT and an option
        run.Send({kIac, static_cast<std::uint8_t>(251 + script.Next() % 4), script.Next()});
        afterCr = false;
        break;
      case 13: {  // subnegotiation, IAC in it doubled
        run.Send({kIac, 250});
        for (int n = script.Next() & 15; n > 0; --n) {
          const std::uint8_t b = script.Next();
          run.Send(b);
          if (b == kIac) run.Send(kIac);
        }
        run.Send({kIac, 240});
        afterCr = false;
        break;
      }
      case 14:  // ESC alone, then the line goes quiet: the Escape key
        run.Send(kEsc);
        run.Quiet();
        want.push_back(static_cast<char>(kEsc));
        afterCr = false;
        break;
      case 15: {  // a sequence cut off by a quiet line: dropped
        if (script.Next() & 1) {
          run.Send({kEsc, 'O'});
        } else {
          run.Send({kEsc, '['});
          for (int n = script.Next() & 31; n > 0; --n) run.Send(0x30 + (script.Next() & 0x0F));
        }
        run.Quiet();
        afterCr = false;
        break;
      }
    }
    if (op & 0x10) run.Quiet();  // a pause between pieces changes nothing
    if (run.keys != want) {
      std::string shown;
      for (char c : run.keys) shown += std::to_string(static_cast<unsigned char>(c)) + " ";
      shown += "/ want ";
      for (char c : want) shown += std::to_string(static_cast<unsigned char>(c)) + " ";
      std::fprintf(stderr, "keys %s\n", shown.c_str());
      fuzz::Fail("the keys differ from what was sent");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RawBytes(data, size);
  Scripted(data, size);
  return 0;
}
