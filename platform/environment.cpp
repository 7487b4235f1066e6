/*
 * Reads environment variables and gets or changes the process's current directory, resolving
 * DOS-style names through HostPath before a change.
 */
#include "platform/environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos_path.h"

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
  if (name == nullptr) return std::nullopt;
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // Only a buffer that is too small is worth another try. It doubles from 4096 bytes up to 1
    // MiB, then the result is empty.
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeDirectory(std::string_view dosPath) {
  const std::string path = HostPath(dosPath);
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

}  // namespace platform
