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

// Deletes a file; false when it could not be deleted.
bool RemoveFile(std::string_view dosPath);

}  // namespace platform
