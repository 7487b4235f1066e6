/*
 * Answers questions about what a path names from its metadata alone, and deletes files. Each
 * function first maps the DOS-style path with HostPath. TypeOf, StateOf and FileSize share StatOf,
 * which follows symbolic links, while EntryAt looks at the link itself.
 */
#include "platform/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_path.h"

namespace platform {

namespace {

// st is filled in only when this returns true; callers must not read it otherwise.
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

FileState StateOf(std::string_view dosPath) {
  struct stat st;
  // Any failure gives the default state, so two looks at a missing file compare equal.
  if (!StatOf(dosPath, st)) return {};
  constexpr std::int64_t kNs = 1'000'000'000;
  return {.exists = true,
          .device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .size = static_cast<std::uint64_t>(st.st_size),
          .modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
          .changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

Entry EntryAt(std::string_view dosPath) {
  Entry entry;
  const std::string path = HostPath(dosPath);
  struct stat st;
  // Not following the link lets a dangling one be reported as a link, where TypeOf gives kNone.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return entry;
  entry.names = static_cast<std::uint64_t>(st.st_nlink);
  if (S_ISREG(st.st_mode)) {
    entry.kind = EntryKind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = EntryKind::kDirectory;
  } else if (S_ISLNK(st.st_mode)) {
    entry.kind = EntryKind::kSymbolicLink;
    std::string text(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    // readlink adds no terminating zero, so the text is cut to the count returned; a failure (-1)
    // leaves it empty.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    entry.linkText = text;
  } else if (S_ISFIFO(st.st_mode)) {
    entry.kind = EntryKind::kFifo;
  } else if (S_ISSOCK(st.st_mode)) {
    entry.kind = EntryKind::kSocket;
  } else {
    entry.kind = EntryKind::kDevice;
  }
  return entry;
}

std::optional<std::uint64_t> FileSize(std::string_view dosPath) {
  struct stat st;
  // Directories have a size in st_size too, so the type is checked first.
  if (!StatOf(dosPath, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// unlink takes away a symbolic link, not its target, and refuses a directory.
bool RemoveFile(std::string_view dosPath) {
  const std::string path = HostPath(dosPath);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace platform
