#include "platform/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_path.h"

namespace platform {

namespace {

bool StatOf(std::string_view dosPath, struct stat& st) {
  const std::string path = HostPath(dosPath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

FileType TypeOf(std::string_view dosPath) {
  struct stat st;
  if (!StatOf(dosPath, st)) return FileType::kNone;
  if (S_ISREG(st.st_mode)) return FileType::kRegular;
  if (S_ISDIR(st.st_mode)) return FileType::kDirectory;
  return FileType::kOther;
}

std::optional<std::uint64_t> FileSize(std::string_view dosPath) {
  struct stat st;
  if (!StatOf(dosPath, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool RemoveFile(std::string_view dosPath) {
  const std::string path = HostPath(dosPath);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace platform
