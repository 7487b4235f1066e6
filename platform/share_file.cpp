#include "platform/share_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/dos_path.h"
#include "platform/new_file_mode.h"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kLockRetryInterval{15};

enum class LockResult { kLocked, kConflict, kError };

LockResult TryLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  lock.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockResult::kLocked;
    if (errno == EINTR) continue;
    if (errno == EACCES || errno == EAGAIN) return LockResult::kConflict;
    return LockResult::kError;
  }
}

// Takes the lock, retrying a refused one until the wait has passed (never
// blocking in the kernel, so a lost holder cannot hang the program).
bool Lock(int fd, short type, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const LockResult result = TryLock(fd, type);
    if (result == LockResult::kLocked) return true;
    if (result == LockResult::kError) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(left < kLockRetryInterval ? left : kLockRetryInterval);
  }
}

int OpenDescriptor(const std::string& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int AccessFlags(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY;
    case Access::kReadWrite:
      return O_RDWR;
    case Access::kAppend:
      return O_RDWR | O_APPEND;
  }
  return O_RDONLY;
}

// Opens without blocking, so that a FIFO with no writer or a device in a
// board file's place cannot hold the door, and keeps the descriptor only for
// a regular file (with one name, when `plain`); the blocking mode comes back
// for the reads and writes.
int OpenRegular(const std::string& path, int flags, bool plain, mode_t mode = 0666) {
  const int fd = OpenDescriptor(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return -1;
  struct stat st;
  int refusal = 0;
  if (::fstat(fd, &st) != 0) {
    refusal = errno;
  } else if (S_ISDIR(st.st_mode)) {
    refusal = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = ENXIO;
  } else if (plain && st.st_nlink == 0) {
    refusal = ENOENT;  // removed or replaced between the open and now: open again
  } else if (plain && st.st_nlink != 1) {
    refusal = EMLINK;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    refusal = errno;
  }
  if (refusal == 0) return fd;
  ::close(fd);
  errno = refusal;
  return -1;
}

std::optional<short> LockTypeOf(Access access, Share share) {
  switch (share) {
    case Share::kDenyNone:
      return std::nullopt;
    case Share::kDenyWrite:
      return F_RDLCK;
    case Share::kCompat:
      return access == Access::kRead ? F_RDLCK : F_WRLCK;
  }
  return std::nullopt;
}

}  // namespace

std::optional<File> File::Open(std::string_view dosPath, Access access, Share share,
                               std::chrono::milliseconds lockWait) {
  const std::string path = HostPath(dosPath);
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  const int flags = AccessFlags(access) | (access == Access::kAppend ? O_CREAT : 0);
  const int fd = OpenRegular(path, flags, false);
  if (fd < 0) return std::nullopt;
  File file(fd);  // closes the descriptor on every failure below
  const auto lockType = LockTypeOf(access, share);
  if (lockType && !Lock(fd, *lockType, lockWait)) return std::nullopt;
  return file;
}

std::optional<File> File::OpenPlain(std::string_view dosPath, Access access, Share share,
                                    std::chrono::milliseconds lockWait, bool* created) {
  if (created) *created = false;
  const std::string path = HostPath(dosPath);
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  const int flags = AccessFlags(access) | O_NOFOLLOW;
  int fd = -1;
  bool made = false;
  if (access != Access::kAppend) {
    fd = OpenRegular(path, flags, true);
  } else {
    // Made exclusively, or else opened as it is: O_CREAT alone would follow
    // a link to wherever it points. A file removed between the two tries is
    // made again. A new file gets the access the board's files in its
    // directory have, not merely what the umask leaves.
    const std::size_t slash = path.rfind('/');
    const mode_t mode = NewFileModeIn(
        slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1)));
    for (int tries = 0; fd < 0 && tries < 4; ++tries) {
      fd = OpenRegular(path, flags | O_CREAT | O_EXCL, true, mode);
      if (fd >= 0) {
        made = true;
        ::fchmod(fd, mode);  // what the umask took away
        break;
      }
      if (errno != EEXIST) break;
      fd = OpenRegular(path, flags, true);
      if (fd < 0 && errno != ENOENT) break;
    }
  }
  if (fd < 0) return std::nullopt;
  File file(fd);
  const auto lockType = LockTypeOf(access, share);
  if (lockType && !Lock(fd, *lockType, lockWait)) return std::nullopt;
  if (created) *created = made;
  return file;
}

File::File(File&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t File::Read(std::span<char> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

std::ptrdiff_t File::ReadAt(std::uint64_t offset, std::span<char> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

void File::WillRead(std::uint64_t offset, std::uint64_t length) const {
  ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool File::WriteAll(std::string_view bytes) {
  return WriteAllTo(fd_, bytes);
}

bool File::Seek(std::uint64_t offset) {
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

bool File::Truncate(std::uint64_t size) {
  int result;
  do {
    result = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool File::Sync() {
  int result;
  do {
    result = ::fsync(fd_);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::uint64_t> File::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::int64_t> File::ModifiedSeconds() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtime);
}

namespace {

// Where lseek with `whence` (SEEK_DATA or SEEK_HOLE) goes from the offset,
// the position put back; nothing when it fails (ENXIO: no data follows).
std::optional<std::uint64_t> SeekFor(int fd, std::uint64_t offset, int whence) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  const off_t found = ::lseek(fd, static_cast<off_t>(offset), whence);
  const int error = errno;
  if (position >= 0) ::lseek(fd, position, SEEK_SET);
  errno = error;
  if (found < 0) return std::nullopt;
  return static_cast<std::uint64_t>(found);
}

}  // namespace

std::uint64_t File::DataFrom(std::uint64_t offset, std::uint64_t end) const {
  if (offset >= end) return end;
  const auto data = SeekFor(fd_, offset, SEEK_DATA);
  if (data) return std::min(*data, end);
  return errno == ENXIO ? end : offset;
}

std::uint64_t File::HoleFrom(std::uint64_t offset, std::uint64_t end) const {
  const auto hole = SeekFor(fd_, offset, SEEK_HOLE);
  if (!hole || *hole <= offset) return end;
  return std::min(*hole, end);
}

bool File::LockExclusively() {
  return TryLock(fd_, F_WRLCK) == LockResult::kLocked;
}

std::optional<File::Identity> File::IdentityOf() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool File::IsNamedBy(std::string_view dosPath) const {
  struct stat held;
  if (::fstat(fd_, &held) != 0 || held.st_nlink == 0) return false;
  const std::string path = HostPath(dosPath);
  struct stat named;
  // Never opens a device or FIFO put in the file's place.
  if (path.empty() || ::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  const int fd = OpenDescriptor(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool same =
      ::fstat(fd, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  ::close(fd);
  return same;
}

}  // namespace platform
