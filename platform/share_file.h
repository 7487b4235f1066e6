#pragma once
// Files opened with DOS sharing modes, kept as open-file-description locks.
//
// Deny-write and read-only compatibility opens take a shared lock on the whole
// file, writable compatibility opens an exclusive one, deny-none takes none.
// Locks belong to the open file (F_OFD_SETLK), so two opens in one process
// exclude each other exactly as two processes do, and they work over NFS.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/byte_source.h"

namespace platform {

enum class Share { kDenyNone, kDenyWrite, kCompat };

enum class Access {
  kRead,       // existing file, read only
  kReadWrite,  // existing file, read and write
  kAppend,     // read and write, created when absent (mode 0666 less umask),
               // every write at the end
};

// Writes the whole text to the descriptor with as few write calls as the
// kernel allows; false when not all of it was written.
bool WriteAllTo(int fd, std::string_view bytes);

class File final : public ByteSource {
 public:
  // Opens the DOS-style path. With a lock wait above zero a refused lock is
  // retried until the wait has passed; otherwise a lock conflict fails at once.
  // Only a regular file opens: a FIFO, device or socket in a board file's
  // place is never waited for (the open does not block) and counts as a file
  // that will not open, as does a directory.
  static std::optional<File> Open(std::string_view dosPath, Access access, Share share,
                                  std::chrono::milliseconds lockWait = {});

  // Like Open, for a file in a directory that other users may write (the
  // page files every node leaves for the others): a symbolic link in the
  // file's place is not followed, and a file with more than one name (a hard
  // link to a file of someone else's) does not open, so nobody can make the
  // door read, cut or write another file. kAppend creates a missing file
  // (with the access NewFileModeIn gives for its directory) and never
  // empties one; `created` tells whether this open made it.
  static std::optional<File> OpenPlain(std::string_view dosPath, Access access, Share share,
                                       std::chrono::milliseconds lockWait = {},
                                       bool* created = nullptr);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() override;

  int Descriptor() const { return fd_; }

  // Reads until the buffer is full or the file ends; returns the count read,
  // or -1 on an error. A count below the buffer's size is a short read.
  std::ptrdiff_t Read(std::span<char> buffer);

  // Like Read, at an offset, without moving the position.
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override;

  // Asks the kernel to start reading the range into the page cache.
  void WillRead(std::uint64_t offset, std::uint64_t length) const override;

  // Writes the whole text with as few write calls as the kernel allows;
  // false when not all of it was written.
  bool WriteAll(std::string_view bytes);

  // Moves the file position (ignored by appending writes, which always go to
  // the end); false on an error.
  bool Seek(std::uint64_t offset);

  // Cuts or extends the file to `size` bytes; the position is not moved.
  bool Truncate(std::uint64_t size);

  // Flushes what was written to the disk (on NFS: to the server); false on
  // an error.
  bool Sync();

  // Closes the file now, its locks going with it (on NFS a file renamed
  // over or removed while this client holds it open is first renamed
  // aside, so nothing may hold it then).
  void Close();

  // The file's current size, nothing on an error.
  std::optional<std::uint64_t> Size() const override;

  // The file's modification time in seconds since 1970, nothing on an error.
  std::optional<std::int64_t> ModifiedSeconds() const;

  // The holes of a sparse file, as the file system tells them (one that
  // does not counts everything as data). The file position stays.
  std::uint64_t DataFrom(std::uint64_t offset, std::uint64_t end) const override;
  std::uint64_t HoleFrom(std::uint64_t offset, std::uint64_t end) const override;

  // Which file this is: its device and inode; nothing on an error.
  struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  std::optional<Identity> IdentityOf() const;

  // True when the DOS-style path still names this open file itself (not
  // through a symbolic link): same device and inode, and the file has not
  // been removed (link count above zero). For whoever waited for a lock on a
  // file that another program may have removed or replaced meanwhile. The
  // name is opened afresh rather than looked up: an NFS client answers a
  // lookup from its cache, but an open (NFS 4) asks the server which file
  // the name gives. Needs read access to the file.
  bool IsNamedBy(std::string_view dosPath) const;

 private:
  friend class ReplacementFile;
  explicit File(int fd) : fd_(fd) {}
  // An exclusive lock, taken at once or not at all.
  bool LockExclusively();
  int fd_ = -1;
};

}  // namespace platform
