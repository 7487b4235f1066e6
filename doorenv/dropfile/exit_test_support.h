#pragma once
// Helpers for the tests of the session's end: EXITINFO.BBS records built
// byte by byte, write calls that fail or kill the process part-way, and a
// look at what a directory holds.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "platform/replace_file.h"

namespace doorenv::test {

// A record of the given size whose every byte differs from its neighbours,
// so a carried byte moved or overwritten shows.
class Record {
 public:
  explicit Record(std::size_t size) : bytes_(size, '\0') {
    for (std::size_t i = 0; i < size; ++i) bytes_[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  }
  Record& Str(std::size_t at, std::string_view text) {
    bytes_[at] = static_cast<char>(text.size());
    text.copy(&bytes_[at + 1], text.size());
    return *this;
  }
  Record& Byte(std::size_t at, unsigned value) {
    bytes_[at] = static_cast<char>(value);
    return *this;
  }
  Record& U16(std::size_t at, unsigned value) { return Little(at, value, 2); }
  Record& U32(std::size_t at, unsigned value) { return Little(at, value, 4); }
  const std::string& bytes() const { return bytes_; }

 private:
  Record& Little(std::size_t at, unsigned value, int count) {
    for (int i = 0; i < count; ++i) bytes_[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return *this;
  }
  std::string bytes_;
};

// A write call that lets `budget` bytes through in all, then fails as a
// full disk does.
inline platform::WriteCall FailAfter(std::size_t budget) {
  auto left = std::make_shared<std::size_t>(budget);
  return [left](int fd, const void* bytes, std::size_t count) -> ssize_t {
    if (*left == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t n = std::min(count, *left);
    *left -= n;
    return ::write(fd, bytes, n);
  };
}

// A write call that lets `budget` bytes through, then kills the process.
inline platform::WriteCall KillAfter(std::size_t budget) {
  auto left = std::make_shared<std::size_t>(budget);
  return [left](int fd, const void* bytes, std::size_t count) -> ssize_t {
    const std::size_t n = std::min(count, *left);
    if (n > 0 && ::write(fd, bytes, n) < 0) return -1;
    *left -= n;
    if (*left == 0) ::kill(::getpid(), SIGKILL);
    return static_cast<ssize_t>(n);
  };
}

// The names a directory holds.
inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names.insert(e->d_name);
      }
    }
    ::closedir(d);
  }
  return names;
}

}  // namespace doorenv::test
