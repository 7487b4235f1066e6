#pragma once
// Helpers for the platform unit tests: temporary directories, files, the
// current directory and environment variables put back afterwards.

#include <dirent.h>
#include <ftw.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test {

// A fresh directory under /tmp (its real path), removed with all it holds.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/lkp-platform-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    char* real = ::realpath(pattern, nullptr);
    path_ = real != nullptr ? real : pattern;
    ::free(real);
  }
  ~TempDir() {
    ::nftw(
        path_.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names a directory holds, but "." and "..".
inline std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace(name);
    }
    ::closedir(dir);
  }
  return names;
}

inline void MakeDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path);
}

// Changes into a directory and back again.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& path) {
    char* old = ::getcwd(nullptr, 0);
    old_ = old != nullptr ? old : "/";
    ::free(old);
    if (::chdir(path.c_str()) != 0) throw std::runtime_error("cannot chdir " + path);
  }
  ~ScopedChdir() { (void)::chdir(old_.c_str()); }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::string old_;
};

// Sets (or, with nothing, unsets) an environment variable and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Sets the time zone (TZ) for a test and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Users and groups for the tests of files shared between the board's user
// and the door's. They need not exist in the password database: the tests
// switch to them by number, which only root may do.
constexpr uid_t kBoardUser = 47101;
constexpr gid_t kBoardGroup = 47101;
constexpr uid_t kDoorUser = 47102;
constexpr gid_t kDoorGroup = 47102;
constexpr gid_t kOtherGroup = 47103;

inline bool IsRoot() {
  return ::geteuid() == 0;
}

// Runs `body` in a child process as the user, with the primary group and the
// further groups given, and returns what it returned (-1 when the switch
// failed or the child died). Root only.
inline int RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                 const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// How steadily a test's stand-in for a host keeps writing: the longest time
// between two of its writes since Reset, counting the wait for the next one
// still under way. A reading that trusts several agreeing looks can only be
// fooled by a writer that stood still that long, which a loaded machine may
// make it do; such a reading proves nothing either way.
class WriterPace {
 public:
  void Tick() {
    const auto now = Now();
    const auto gap = now - last_.exchange(now);
    auto longest = longest_.load();
    while (gap > longest && !longest_.compare_exchange_weak(longest, gap)) {
    }
  }
  void Reset() { longest_ = 0; }
  std::chrono::nanoseconds LongestGap() const {
    return std::chrono::nanoseconds(std::max(longest_.load(), Now() - last_.load()));
  }

 private:
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::atomic<long long> last_{Now()};
  std::atomic<long long> longest_{0};
};

}  // namespace platform::test
