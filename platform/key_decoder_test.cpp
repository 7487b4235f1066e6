#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Feeds the bytes and collects the keys, flushing once at the end as the
// terminal does when input goes quiet.
std::string Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::string keys;
  for (char c : bytes) {
    if (auto key = decoder.Feed(static_cast<std::uint8_t>(c))) keys.push_back(char(*key));
  }
  if (auto key = decoder.Flush()) keys.push_back(char(*key));
  return keys;
}

TEST(KeyDecoder, Table) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string in;
    std::string want;
  } const cases[] = {
      {"plain text", "ab1", "ab1"},
      {"DEL is backspace", "a\x7f", "a\b"},
      {"CR LF is one Enter", "a\r\nb", "a\rb"},
      {"CR NUL is one Enter", "a\r\0b"s, "a\rb"},
      {"CR CR is two", "\r\r", "\r\r"},
      {"lone LF stays", "\n", "\n"},
      {"arrow keys swallowed", "1\x1b[A\x1b[B2", "12"},
      {"function key with parameters", "\x1b[15~x", "x"},
      {"SS3 keys swallowed", "\x1bOPz", "z"},
      {"lone ESC after quiet", "a\x1b", "a\x1b"},
      {"Alt+key swallowed", "\x1bxq", "q"},
      {"IAC IAC is 0xFF", "\xff\xff", "\xff"},
      {"option negotiation vanishes",
       "1\xff\xfb\x01\xff\xfd\x03"
       "2",
       "12"},
      {"subnegotiation vanishes whole",
       "a\xff\xfa\x18\x00xterm\xff\xf0"
       "b"s,
       "ab"},
      {"IAC IAC inside subnegotiation", "\xff\xfa\x1f\xff\xff\x50\xff\xf0z", "z"},
      {"two-byte command", "\xff\xf1k", "k"},
      {"control byte ends a broken CSI", "\x1b[12\r", "\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.want) << c.name;
}

TEST(KeyDecoder, CutOffSequenceDoesNotEatTheNextKey) {
  for (std::string_view cut : {"\x1bO", "\x1b[", "\x1b[1;"}) {
    KeyDecoder decoder;
    for (char c : cut) EXPECT_FALSE(decoder.Feed(static_cast<std::uint8_t>(c)));
    EXPECT_TRUE(decoder.InEscape()) << "the terminal must know to flush after quiet";
    decoder.Flush();
    EXPECT_EQ(decoder.Feed('x'), std::optional<std::uint8_t>('x'));
  }
}

TEST(KeyDecoder, UnendingSubnegotiationGivesTheKeyboardBack) {
  // IAC SB with no IAC SE: after 512 bytes the rest are keys again.
  const std::string in = "\xff\xfa" + std::string(600, 'a');
  EXPECT_EQ(Decode(in), std::string(87, 'a'));
}

TEST(KeyDecoder, UnendingSubnegotiationCountsIacPairs) {
  // IAC NOP and IAC IAC pairs inside it count as the bytes they are: 50,000
  // of them cannot swallow the Enter after them.
  for (const std::string_view pair :
       {std::string_view("\xff\xf1", 2), std::string_view("\xff\xff", 2)}) {
    std::string in = "\xff\xfa";
    for (int i = 0; i < 50000; ++i) in += pair;
    in += "\r";
    const std::string keys = Decode(in);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), '\r');
  }
}

TEST(KeyDecoder, RunawayCsiGivesBytesBack) {
  std::string in = "\x1b[" + std::string(40, '1');
  // The first 31 parameter bytes go as a sequence, the rest come back as keys.
  EXPECT_EQ(Decode(in), std::string(9, '1'));
}

}  // namespace
}  // namespace platform
