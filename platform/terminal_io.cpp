#include "platform/terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool RawMode::Enter(int fd) {
  if (fd_ >= 0 || !isatty(fd) || tcgetattr(fd, &saved_) != 0) return false;
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) return false;
  fd_ = fd;
  return true;
}

void RawMode::Restore() {
  if (fd_ < 0) return;
  // TCSANOW: waiting for output to drain could hang on a stalled line,
  // and in a signal handler.
  tcsetattr(fd_, TCSANOW, &saved_);
  fd_ = -1;
}

ReadStatus ReadWithTimeout(int fd, std::span<unsigned char> buffer, int timeoutMs,
                           std::size_t& got) {
  got = 0;
  pollfd p{fd, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? ReadStatus::kInterrupted : ReadStatus::kError;
  if (ready == 0) return ReadStatus::kTimeout;
  ssize_t n = read(fd, buffer.data(), buffer.size());
  if (n > 0) {
    got = static_cast<std::size_t>(n);
    return ReadStatus::kData;
  }
  if (n == 0) return ReadStatus::kEnd;
  if (errno == EINTR || errno == EAGAIN) return ReadStatus::kInterrupted;
  // A pseudo-terminal whose other side has closed reports EIO: the carrier.
  return errno == EIO ? ReadStatus::kEnd : ReadStatus::kError;
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsTerminal(int fd) {
  return fd >= 0 && ::isatty(fd) == 1;
}

namespace {

// How long the caller's last output may take to leave (about 192 BIOS ticks),
// and how long the modem may take to drop the carrier once DTR is low.
constexpr double kDrainSeconds = 10.5;
constexpr double kCarrierSeconds = 5.0;

// Waits, polling, until the condition holds or the time is up.
template <typename Condition>
void WaitUntil(Condition done, double seconds, const Clock& clock) {
  const double deadline = clock.MonotonicSeconds() + seconds;
  while (!done() && clock.MonotonicSeconds() < deadline) usleep(20 * 1000);
}

}  // namespace

void DropCarrier(int fd, const Clock& clock) {
  if (IsSocket(fd)) {
    // A telnet caller: hanging up is ending the connection, for the host too.
    shutdown(fd, SHUT_RDWR);
    return;
  }
  int status = 0;
  if (!isatty(fd) || ioctl(fd, TIOCMGET, &status) != 0) return;  // no modem control
  WaitUntil(
      [fd] {
        int queued = 0;
        return ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0;
      },
      kDrainSeconds, clock);
  int dtr = TIOCM_DTR;
  if (ioctl(fd, TIOCMBIC, &dtr) != 0) return;
  WaitUntil(
      [fd] {
        int lines = 0;
        return ioctl(fd, TIOCMGET, &lines) != 0 || !(lines & TIOCM_CD);
      },
      kCarrierSeconds, clock);
  ioctl(fd, TIOCMBIS, &dtr);
}

}  // namespace platform
