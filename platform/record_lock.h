#pragma once
// Locks of the two kinds other programs take on shared files, for reading
// and updating their records as they do: an open-file-description lock on a
// byte range (how Synchronet locks one node's record), and a BSD flock() on
// the whole file (how WWIV locks every file it opens). On Linux the two
// kinds do not see each other, so a file is locked the way its owner locks
// it. Both are taken without blocking in the kernel and retried for a
// bounded wait, so a holder that never lets go cannot hang the door.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/share_file.h"

namespace platform {

enum class LockKind { kShared, kExclusive };

// A lock on bytes [offset, offset + length) of an open file, released when
// destroyed. The file must outlive the lock.
class RangeLock {
 public:
  static std::optional<RangeLock> Take(const File& file, std::uint64_t offset, std::uint64_t length,
                                       LockKind kind, std::chrono::milliseconds wait);
  RangeLock(RangeLock&& other) noexcept;
  RangeLock& operator=(RangeLock&&) = delete;
  RangeLock(const RangeLock&) = delete;
  ~RangeLock();

 private:
  RangeLock(int fd, std::uint64_t offset, std::uint64_t length)
      : fd_(fd), offset_(offset), length_(length) {}
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
};

// A flock() lock on the whole open file, released when destroyed. The file
// must outlive the lock.
class WholeFileFlock {
 public:
  static std::optional<WholeFileFlock> Take(const File& file, LockKind kind,
                                            std::chrono::milliseconds wait);
  WholeFileFlock(WholeFileFlock&& other) noexcept;
  WholeFileFlock& operator=(WholeFileFlock&&) = delete;
  WholeFileFlock(const WholeFileFlock&) = delete;
  ~WholeFileFlock();

 private:
  explicit WholeFileFlock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes all the bytes at the offset without moving the file position,
// also in a file opened for appending; false when not all of them were
// written.
bool WriteAt(File& file, std::uint64_t offset, std::string_view bytes);

}  // namespace platform
