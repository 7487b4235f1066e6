#pragma once
// Turns the bytes a caller's terminal (or a telnet stream passed through)
// sends into the keys the door sees.
//
// DEL counts as backspace; CR LF and CR NUL are one Enter; escape sequences
// (arrow and function keys) are swallowed whole; telnet commands are consumed,
// IAC IAC being a literal 0xFF.

#include <cstdint>
#include <optional>

namespace platform {

class KeyDecoder {
 public:
  // Feeds one byte; returns the key it completes, if any.
  std::optional<std::uint8_t> Feed(std::uint8_t byte);

  // Input has gone quiet: a lone ESC becomes the Escape key, and a cut-off
  // escape sequence is dropped. Telnet commands are not cut by time.
  std::optional<std::uint8_t> Flush();

  // True while an escape sequence is half read, so the caller knows to wait
  // briefly and then Flush.
  bool InEscape() const {
    return state_ == State::kEsc || state_ == State::kCsi || state_ == State::kSs3;
  }

 private:
  enum class State { kNormal, kAfterCr, kEsc, kCsi, kSs3, kIac, kIacOption, kSb, kSbIac };
  std::optional<std::uint8_t> Normal(std::uint8_t byte);

  State state_ = State::kNormal;
  int sequenceLength_ = 0;
};

}  // namespace platform
