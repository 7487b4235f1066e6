#include "platform/output_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace platform {

OutputLine::OutputLine(int fd) : fd_(fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    socket_ = true;
  } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    // Setting O_NONBLOCK on fd itself would change the board's descriptor
    // too (it shares the open file description) and outlive a crash.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    twin_ = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Without /proc (a chroot) there is no twin: small writes, each only
    // once the line has room, keep a blocked write short.
    smallWrites_ = twin_ < 0;
  }
}

OutputLine& OutputLine::operator=(OutputLine&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    twin_ = other.twin_;
    socket_ = other.socket_;
    smallWrites_ = other.smallWrites_;
    other.fd_ = other.twin_ = -1;
    other.socket_ = other.smallWrites_ = false;
  }
  return *this;
}

OutputLine::~OutputLine() {
  Close();
}

void OutputLine::Close() {
  if (twin_ >= 0) ::close(twin_);
  twin_ = -1;
}

WriteStatus OutputLine::WriteSome(std::string_view& bytes, int timeoutMs) {
  if (bytes.empty()) return WriteStatus::kMoved;
  const int target = twin_ >= 0 ? twin_ : fd_;
  const bool waitFirst = twin_ >= 0 || socket_ || smallWrites_;
  if (waitFirst) {
    pollfd p{target, POLLOUT, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? WriteStatus::kWaiting : WriteStatus::kFailed;
    if (ready == 0) return WriteStatus::kWaiting;
    if (p.revents & (POLLERR | POLLNVAL)) return WriteStatus::kFailed;
  }
  constexpr std::size_t kSmallWrite = 64;
  const std::size_t count = smallWrites_ ? std::min(bytes.size(), kSmallWrite) : bytes.size();
  const ssize_t n = socket_ ? ::send(target, bytes.data(), count, MSG_DONTWAIT | MSG_NOSIGNAL)
                            : ::write(target, bytes.data(), count);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitFirst && errno != EINTR) {
        // A descriptor already non-blocking without a twin: wait here.
        pollfd p{target, POLLOUT, 0};
        ::poll(&p, 1, timeoutMs);
      }
      return WriteStatus::kWaiting;
    }
    return WriteStatus::kFailed;
  }
  bytes.remove_prefix(static_cast<std::size_t>(n));
  return WriteStatus::kMoved;
}

}  // namespace platform
