#pragma once
// Environment variables and the current directory.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable, nothing when it is not set.
std::optional<std::string> GetEnv(const char* name);

// The current directory as a host path; empty when it cannot be had.
std::string CurrentDirectory();

// Changes into the DOS-style directory; false when that failed.
bool ChangeDirectory(std::string_view dosPath);

}  // namespace platform
