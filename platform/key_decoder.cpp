#include "platform/key_decoder.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kDont = 254;
// Longer "sequences" are line noise, not keys; give the bytes back.
constexpr int kMaxSequence = 32;
// Subnegotiations (terminal type, window size) are short; one that never
// ends would swallow every key after it.
constexpr int kMaxSubnegotiation = 512;

}  // namespace

std::optional<std::uint8_t> KeyDecoder::Normal(std::uint8_t byte) {
  state_ = State::kNormal;
  switch (byte) {
    case kIac:
      state_ = State::kIac;
      return std::nullopt;
    case kEsc:
      state_ = State::kEsc;
      return std::nullopt;
    case '\r':
      state_ = State::kAfterCr;
      return '\r';
    case 0x7F:
      return '\b';
    default:
      return byte;
  }
}

std::optional<std::uint8_t> KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kNormal:
      return Normal(byte);
    case State::kAfterCr:
      if (byte == '\n' || byte == '\0') {
        state_ = State::kNormal;
        return std::nullopt;
      }
      return Normal(byte);
    case State::kEsc:
      if (byte == '[') {
        state_ = State::kCsi;
        sequenceLength_ = 0;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == kEsc) {
        // ESC ESC: the first was a key of its own, swallowed like a sequence.
      } else if (byte < 0x20 || byte == kIac) {
        return Normal(byte);
      } else {
        state_ = State::kNormal;  // Alt+key: swallowed
      }
      return std::nullopt;
    case State::kCsi:
      if (byte >= 0x20 && byte <= 0x3F && ++sequenceLength_ < kMaxSequence) {
        return std::nullopt;  // parameters and intermediates
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kNormal;  // final byte
        return std::nullopt;
      }
      return Normal(byte);
    case State::kSs3:
      state_ = State::kNormal;
      return std::nullopt;
    case State::kIac:
      if (byte == kIac) {
        state_ = State::kNormal;
        return kIac;
      }
      if (byte >= kWill && byte <= kDont) {
        state_ = State::kIacOption;
      } else if (byte == kSb) {
        state_ = State::kSb;
        sequenceLength_ = 0;
      } else {
        state_ = State::kNormal;  // a two-byte command (NOP, AYT, GA, ...)
      }
      return std::nullopt;
    case State::kIacOption:
      state_ = State::kNormal;
      return std::nullopt;
    case State::kSb:
      // Every byte counts, IAC pairs too: a run of IAC NOP or IAC IAC must
      // not keep the keyboard away. It is given up only between pairs, so
      // what follows is read from a pair's start.
      ++sequenceLength_;
      if (byte == kIac) {
        state_ = State::kSbIac;
      } else if (sequenceLength_ > kMaxSubnegotiation) {
        state_ = State::kNormal;  // no IAC SE is coming: give the keyboard back
      }
      return std::nullopt;
    case State::kSbIac:
      if (byte == kSe) {
        state_ = State::kNormal;
      } else {
        state_ = ++sequenceLength_ > kMaxSubnegotiation ? State::kNormal : State::kSb;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> KeyDecoder::Flush() {
  if (state_ == State::kEsc) {
    state_ = State::kNormal;
    return kEsc;
  }
  if (state_ == State::kCsi || state_ == State::kSs3) state_ = State::kNormal;
  return std::nullopt;
}

}  // namespace platform
