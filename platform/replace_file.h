#pragma once
// Replacing a file's contents so that a crash or a full disk at any moment
// leaves either the old contents or the new, never a mixture.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

// The write call, replaceable so tests can make it fail part-way.
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

// Writes the bytes to a new file in the same directory, flushes it to disk,
// gives it the old file's permissions and renames it over the old one. On
// any failure the old file is left as it was and the new one removed.
bool ReplaceFile(std::string_view dosPath, std::string_view bytes, const WriteCall& write = {});

}  // namespace platform
