/*
 * Writes the bytes under a temporary name, then links the finished file to the first free name.
 * The temporary file lies in the target directory because a hard link cannot cross file systems.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/new_file_mode.h"
#include "platform/share_file.h"

namespace platform {

std::optional<std::string> PublishNewFile(std::string_view dosDir, std::string_view bytes,
                                          const std::function<std::string(int)>& nameFor,
                                          int count) {
  std::string dir = HostPath(dosDir);
  if (dir.empty()) return std::nullopt;
  if (dir.back() != '/') dir += '/';
  std::string hidden = dir + ".lkp-XXXXXX";
  const int fd = ::mkstemp(hidden.data());
  if (fd < 0) return std::nullopt;
  const bool written =
      ::fchmod(fd, NewFileModeIn(dir)) == 0 && WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  std::optional<std::string> used;
  for (int k = 0; written && k < count; ++k) {
    const std::string name = nameFor(k);
    // link fails with EEXIST instead of replacing, so checking and claiming the name are one step.
    if (::link(hidden.c_str(), (dir + name).c_str()) == 0) {
      used = name;
      break;
    }
    // Only a taken name is worth another try.
    if (errno != EEXIST) break;
  }
  ::unlink(hidden.c_str());
  return used;
}

}  // namespace platform
