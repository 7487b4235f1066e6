#pragma once
// What a path names, and removing files, without opening them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FileType { kNone, kRegular, kDirectory, kOther };

// Type of what the DOS-style path names (symbolic links followed).
FileType TypeOf(std::string_view dosPath);

// What stands at a path itself, a symbolic link not followed.
enum class EntryKind { kNone, kRegular, kDirectory, kSymbolicLink, kFifo, kDevice, kSocket };

struct Entry {
  EntryKind kind = EntryKind::kNone;
  std::uint64_t names = 0;  // the link count: above 1, hard links share the file
  std::string linkText;     // a symbolic link: where it points, as written
};

Entry EntryAt(std::string_view dosPath);

// Size in bytes of an ordinary file, nothing when there is none.
std::optional<std::uint64_t> FileSize(std::string_view dosPath);

// What tells one state of a file from the next without reading it: a write,
// a truncation, a replacement or a removal each change it.
struct FileState {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileState&) const = default;
};

// The state of what the DOS-style path names (symbolic links followed); one
// that does not exist when nothing does.
FileState StateOf(std::string_view dosPath);

// Deletes a file; false when it could not be deleted.
bool RemoveFile(std::string_view dosPath);

}  // namespace platform
