#pragma once
// What a path names, and removing files, without opening them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class FileType { kNone, kRegular, kDirectory, kOther };

// Type of what the DOS-style path names (symbolic links followed).
FileType TypeOf(std::string_view dosPath);

// Size in bytes of an ordinary file, nothing when there is none.
std::optional<std::uint64_t> FileSize(std::string_view dosPath);

// Deletes a file; false when it could not be deleted.
bool RemoveFile(std::string_view dosPath);

}  // namespace platform
