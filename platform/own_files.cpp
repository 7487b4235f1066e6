/*
 * Keeps small records in directories that belong to the effective user alone. OwnDirectory makes
 * the path where needed and then judges it by OwnDirectoryProblem's rules, so a directory that was
 * already there passes the same checks as a new one. ReadOwnFile opens first and checks the open
 * descriptor, while WriteOwnFile fills a temporary file and renames it over the target, so a
 * reader gets the old record or the new one. The functions at the end give names and identities
 * for the machine, an open file and a DOS-style path.
 */
#include "platform/own_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/dos_path.h"

namespace platform {
namespace {

// Owned by this user and writable by nobody else.
bool OwnedAndClosed(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  // Recursion ends at the nearest ancestor that exists: with only /a present, /a/b/c makes /a/b
  // and then /a/b/c. lstat does not follow a link in the last component, so a link there counts as
  // no directory.
  if (::lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) {
    return false;
  }
  // EEXIST means another process made it since the lstat above; OwnDirectory still checks what is
  // there now.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::optional<std::string> OwnDirectoryProblem(const std::string& hostPath) {
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode)) return "it is not a directory (or is a symbolic link)";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write it";
  if (::access(hostPath.c_str(), W_OK | X_OK) != 0) return "this user cannot write it";
  return std::nullopt;
}

std::optional<std::string> OwnDirectory(const std::string& hostPath) {
  if (!MakeDirectories(hostPath)) return std::nullopt;
  struct stat st;
  // OwnDirectoryProblem reports nothing for an absent path, so absence has to be ruled out here
  // first.
  if (::lstat(hostPath.c_str(), &st) != 0 || OwnDirectoryProblem(hostPath)) return std::nullopt;
  return hostPath;
}

std::optional<std::string> ReadOwnFile(const std::string& hostPath, std::size_t most) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the S_ISREG check below
  // then turns it away.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st;
  // fstat looks at the file already open, so a rename over the path cannot swap in another one
  // between check and read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedAndClosed(st) &&
      static_cast<std::uint64_t>(st.st_size) <= most) {
    // The spare byte shows a file that grew after fstat: with `most` at 10, an eleventh byte read
    // makes the result nothing.
    std::string read(most + 1, '\0');
    std::size_t have = 0;
    while (have < read.size()) {
      const ssize_t n = ::read(fd, read.data() + have, read.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    if (have <= most) {
      read.resize(have);
      bytes = std::move(read);
    }
  }
  ::close(fd);
  return bytes;
}

bool WriteOwnFile(const std::string& dir, std::string_view name, std::string_view bytes) {
  static std::atomic<unsigned> serial{0};
  const std::string target = dir + "/" + std::string(name);
  // The process id separates running copies and the serial separates calls within one; O_EXCL
  // makes the open fail if the name is taken all the same.
  const std::string temporary =
      target + ".new." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1));
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAllTo(fd, bytes);
  // Some file systems report a failed write only at close, so its result counts before the rename.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string MachineName() {
  // The array starts zeroed and gethostname is given one byte less, so a name cut short still ends
  // in a zero.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  std::string out(name);
  for (char& c : out) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.';
    if (!plain) c = '_';
  }
  return out;
}

std::optional<FileId> IdOf(const File& file) {
  struct stat st;
  if (::fstat(file.Descriptor(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string ResolvedPath(std::string_view dosPath) {
  const std::string host = HostPath(dosPath);
  char* real = ::realpath(host.c_str(), nullptr);
  if (!real) return host;
  std::string out(real);
  ::free(real);
  return out;
}

}  // namespace platform
