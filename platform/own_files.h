#pragma once
// Files only this user writes: a directory of the program's own (mode 0700)
// and small records in it, each believed only when it is a plain file owned
// by this user that nobody else may write, reached without a symbolic link,
// and replaced whole (written under a temporary name, then renamed), so that
// many copies of the program may write at once without a lock.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/share_file.h"

namespace platform {

// The host path of the directory, made (mode 0700, its missing parents too)
// when absent. Nothing unless it is a directory (not a link to one) owned
// by this user, that no one else may write, and that this user can write.
std::optional<std::string> OwnDirectory(const std::string& hostPath);

// Why a directory that exists does not qualify, for a report; nothing when
// it does (or is absent).
std::optional<std::string> OwnDirectoryProblem(const std::string& hostPath);

// The file's bytes (at most `most`), or nothing when it is absent, larger,
// or not a file of this user's own as above.
std::optional<std::string> ReadOwnFile(const std::string& hostPath, std::size_t most);

// Replaces (or makes) the file `name` in the directory with the bytes, mode
// 0600; false when it could not be written.
bool WriteOwnFile(const std::string& dir, std::string_view name, std::string_view bytes);

// This machine's name, with anything but letters, digits, '-' and '.'
// made '_'; "host" when it has none.
std::string MachineName();

// Device and inode of an open file; nothing on an error.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
std::optional<FileId> IdOf(const File& file);

// The DOS-style path as an absolute host path with links resolved, or its
// host path as it is when that fails.
std::string ResolvedPath(std::string_view dosPath);

}  // namespace platform
