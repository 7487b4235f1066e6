#pragma once
// The caller's connection: raw mode on a terminal, waiting reads, full writes.

#include <termios.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "platform/clock.h"

namespace platform {

// Puts a terminal into raw mode (no echo, no line editing, no signals from
// keys) and puts it back as it was. Does nothing for a descriptor that is
// not a terminal.
class RawMode {
 public:
  RawMode() = default;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  RawMode(RawMode&& other) noexcept { *this = std::move(other); }
  RawMode& operator=(RawMode&& other) noexcept {
    if (this != &other) {
      Restore();
      fd_ = other.fd_;
      saved_ = other.saved_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~RawMode() { Restore(); }

  bool Enter(int fd);
  // Safe to call from a signal handler, and more than once.
  void Restore();

 private:
  int fd_ = -1;
  termios saved_{};
};

enum class ReadStatus { kData, kTimeout, kEnd, kError, kInterrupted };

// Waits up to timeoutMs (negative: for ever) for input and reads what is there.
ReadStatus ReadWithTimeout(int fd, std::span<unsigned char> buffer, int timeoutMs,
                           std::size_t& got);

// Writes everything; false when the connection failed.
bool WriteFully(int fd, std::string_view bytes);

// True when the descriptor is an open socket.
bool IsSocket(int fd);

// True when the descriptor is a terminal.
bool IsTerminal(int fd);

// Hangs up: on a terminal with modem control, waits (bounded) for the output
// to leave, lowers DTR until the carrier drops (at most 5 seconds) and raises
// it again; a socket is shut down; anything else has no line to drop. The
// clock bounds the waits.
void DropCarrier(int fd, const Clock& clock);

}  // namespace platform
