#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dos_path.h"
#include "platform/replacement_file.h"

namespace platform {
namespace {

bool WriteEverything(int fd, std::string_view bytes, const WriteCall& write) {
  while (!bytes.empty()) {
    const ssize_t n =
        write ? write(fd, bytes.data(), bytes.size()) : ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a path leads to: a symbolic link's target, which is what gets
// replaced so the link stays. Nothing for a link that leads nowhere.
std::optional<std::string> TargetOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string target = real;
  std::free(real);
  return target;
}

// Rewrites the open file from its start. Space for a longer text is taken
// first, so a full disk refuses the write before anything is overwritten.
bool RewriteInPlace(File& file, std::string_view bytes, const WriteCall& write) {
  const int fd = file.Descriptor();
  const auto size = file.Size();
  if (!size) return false;
  if (bytes.size() > *size && ::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0) {
    if (errno != EOPNOTSUPP) return false;
    // No space to be had up front: the part beyond the old end goes first,
    // so a full disk refuses before a byte of the old text is overwritten.
    if (!file.Seek(*size) || !WriteEverything(fd, bytes.substr(*size), write)) {
      file.Truncate(*size);
      return false;
    }
  }
  return file.Seek(0) && WriteEverything(fd, bytes, write) && file.Truncate(bytes.size()) &&
         ::fsync(fd) == 0;
}

}  // namespace

void RemoveReplacementLeftovers(std::string_view dosPath) {
  if (const auto target = TargetOf(HostPath(dosPath))) ReplacementFile::RemoveLeftovers(*target);
}

bool ReplaceFile(std::string_view dosPath, File* held, std::string_view bytes,
                 const WriteCall& write) {
  const auto target = TargetOf(HostPath(dosPath));
  if (!target) return false;
  ReplacementFile::RemoveLeftovers(*target);
  struct stat old {};
  const bool existed = ::stat(target->c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;
  // Only the file that was looked at: one the board replaced meanwhile is
  // no longer the drop file.
  auto inPlace = [&] {
    struct stat now {};
    return held != nullptr && ::fstat(held->Descriptor(), &now) == 0 && now.st_dev == old.st_dev &&
           now.st_ino == old.st_ino && RewriteInPlace(*held, bytes, write);
  };
  if (existed && old.st_nlink > 1) return inPlace();

  auto replacement = ReplacementFile::Beside(*target);
  if (!replacement) return existed && inPlace();
  if (!WriteEverything(replacement->file().Descriptor(), bytes, write)) return false;
  if (existed && !replacement->TakeAccessOf(old)) return inPlace();
  // The old file is let go before the new one takes its name: an NFS client
  // renames over a file it holds open in two steps (the old one moved aside
  // first), and a kill between them would leave no drop file at all.
  if (held != nullptr) held->Close();
  return replacement->Commit();
}

}  // namespace platform
