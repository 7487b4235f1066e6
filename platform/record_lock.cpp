/*
 * Takes fcntl range locks and flock() locks by polling, and writes bytes at a fixed offset. Both
 * Take functions hand Retry a single non-blocking attempt, and SetRange and Flock sort its outcome
 * into locked, busy or failed, of which only busy is tried again. The lock objects borrow the
 * file's descriptor without closing it, and unlock in their destructors. WriteAt takes no lock
 * itself.
 */
#include "platform/record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {
namespace {

// Short: a host's record updates leave gaps of a few milliseconds.
constexpr std::chrono::milliseconds kRetryInterval{2};

enum class Attempt { kLocked, kBusy, kFailed };

// Calls `attempt` until it locks, fails for good or the wait has passed.
template <typename TryOnce>
bool Retry(std::chrono::milliseconds wait, TryOnce attempt) {
  // The deadline is checked only after an attempt, so a wait of zero still tries once. The steady
  // clock keeps changes to the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const Attempt result = attempt();
    if (result == Attempt::kLocked) return true;
    if (result == Attempt::kFailed) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // The last sleep is cut to the time left: a wait of 5 ms tries at about 0, 2, 4 and 5 ms.
    std::this_thread::sleep_for(left < kRetryInterval ? left : kRetryInterval);
  }
}

// Also unlocks, when the type is F_UNLCK. fcntl takes a length of 0 as reaching to the end of the
// file, however far it grows.
Attempt SetRange(int fd, short type, std::uint64_t offset, std::uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Attempt::kLocked;
    if (errno == EINTR) continue;
    // Either error may mean that someone else holds a conflicting lock; anything else, such as
    // EBADF, would not pass with waiting.
    return errno == EACCES || errno == EAGAIN ? Attempt::kBusy : Attempt::kFailed;
  }
}

Attempt Flock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return Attempt::kLocked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Attempt::kBusy : Attempt::kFailed;
  }
}

}  // namespace

std::optional<RangeLock> RangeLock::Take(const File& file, std::uint64_t offset,
                                         std::uint64_t length, LockKind kind,
                                         std::chrono::milliseconds wait) {
  // A shared lock needs the file open for reading and an exclusive one needs it open for writing;
  // otherwise fcntl gives EBADF and Take returns nothing without waiting.
  const short type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  const int fd = file.Descriptor();
  if (!Retry(wait, [&] { return SetRange(fd, type, offset, length); })) return std::nullopt;
  return RangeLock(fd, offset, length);
}

RangeLock::RangeLock(RangeLock&& other) noexcept
    : fd_(other.fd_), offset_(other.offset_), length_(other.length_) {
  // With -1 here the moved-from object's destructor leaves the lock alone, so it is released once,
  // by the new holder.
  other.fd_ = -1;
}

RangeLock::~RangeLock() {
  if (fd_ >= 0) SetRange(fd_, F_UNLCK, offset_, length_);
}

std::optional<WholeFileFlock> WholeFileFlock::Take(const File& file, LockKind kind,
                                                   std::chrono::milliseconds wait) {
  const int operation = kind == LockKind::kShared ? LOCK_SH : LOCK_EX;
  const int fd = file.Descriptor();
  if (!Retry(wait, [&] { return Flock(fd, operation); })) return std::nullopt;
  return WholeFileFlock(fd);
}

WholeFileFlock::WholeFileFlock(WholeFileFlock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

WholeFileFlock::~WholeFileFlock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

bool WriteAt(File& file, std::uint64_t offset, std::string_view bytes) {
  // Linux puts every write of a file opened for appending at its end, pwrite
  // too: the appending is let go for the write.
  const int flags = ::fcntl(file.Descriptor(), F_GETFL);
  if (flags < 0) return false;
  const bool appending = (flags & O_APPEND) != 0;
  if (appending && ::fcntl(file.Descriptor(), F_SETFL, flags & ~O_APPEND) != 0) return false;
  // Puts the saved flags back on every return below, failed writes included.
  struct Restore {
    int fd, flags;
    bool on;
    ~Restore() {
      if (on) ::fcntl(fd, F_SETFL, flags);
    }
  } restore{file.Descriptor(), flags, appending};
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A short write goes on where it stopped: if 4 of 10 bytes at offset 100 are taken, the next
    // call writes 6 at 104.
    const ssize_t n = ::pwrite(file.Descriptor(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress without an error would otherwise loop for ever.
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
