#pragma once
// The caller's output, written so that no single write can block for long:
// a caller whose side stops reading (a full pseudo-terminal, a TCP window at
// zero) must not hold the door in write() until it is killed.

#include <string_view>

namespace platform {

enum class WriteStatus {
  kMoved,    // some bytes left
  kWaiting,  // no room before the timeout (or a signal came)
  kFailed,   // the connection is broken
};

class OutputLine {
 public:
  OutputLine() = default;
  // Writes to fd. A terminal or pipe gets a non-blocking twin (its own open
  // file description, so the board's copy of the descriptor keeps its
  // flags); a socket is sent to without waiting; anything else, a regular
  // file say, never blocks for long and is written as it is.
  explicit OutputLine(int fd);
  OutputLine(const OutputLine&) = delete;
  OutputLine& operator=(const OutputLine&) = delete;
  OutputLine(OutputLine&& other) noexcept { *this = static_cast<OutputLine&&>(other); }
  OutputLine& operator=(OutputLine&& other) noexcept;
  ~OutputLine();

  // Waits up to timeoutMs for room, then writes what fits and drops it from
  // the front of `bytes`.
  WriteStatus WriteSome(std::string_view& bytes, int timeoutMs);

  bool IsFor(int fd) const { return fd_ == fd && fd >= 0; }

 private:
  void Close();
  int fd_ = -1;
  int twin_ = -1;  // non-blocking twin of fd_, or -1
  bool socket_ = false;
  bool smallWrites_ = false;  // a terminal or pipe without a twin
};

}  // namespace platform
