#include "platform/replace_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

int EntriesIn(const std::string& directory) {
  int count = 0;
  DIR* dir = opendir(directory.c_str());
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

TEST(ReplaceFile, ReplacesAndKeepsPermissions) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "old contents\r\n");
  chmod((dir / "DOOR.SYS").c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(dir / "door.sys", "new\r\n"));  // found whatever its case
  EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), "new\r\n");
  struct stat st {};
  stat((dir / "DOOR.SYS").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(ReplaceFile, CreatesAMissingFile) {
  TempDir dir;
  ASSERT_TRUE(ReplaceFile(dir / "EXITINFO.BBS", std::string("\0\1", 2)));
  EXPECT_EQ(ReadFile(dir / "EXITINFO.BBS"), std::string("\0\1", 2));
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old(5000, 'o');
  const std::string fresh(5000, 'n');
  for (std::size_t failAfter :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{4999}}) {
    WriteFile(dir / "CHAIN.TXT", old);
    std::size_t written = 0;
    const WriteCall failing = [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
      if (written >= failAfter) {
        errno = ENOSPC;
        return -1;
      }
      const std::size_t n = std::min(count, failAfter - written);
      written += n;
      return ::write(fd, bytes, n);
    };
    EXPECT_FALSE(ReplaceFile(dir / "CHAIN.TXT", fresh, failing)) << failAfter;
    EXPECT_EQ(ReadFile(dir / "CHAIN.TXT"), old) << failAfter;
    EXPECT_EQ(EntriesIn(dir.path()), 1) << "temporary file left behind";
  }
}

TEST(ReplaceFile, AProcessKilledMidWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old(100000, 'o');
  WriteFile(dir / "SFDOORS.DAT", old);
  const pid_t child = fork();
  if (child == 0) {
    std::size_t written = 0;
    const WriteCall dying = [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
      if (written > 50000) ::kill(::getpid(), SIGKILL);
      const ssize_t n = ::write(fd, bytes, std::min<std::size_t>(count, 1000));
      written += static_cast<std::size_t>(n);
      return n;
    };
    ReplaceFile(dir / "SFDOORS.DAT", std::string(100000, 'n'), dying);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(dir / "SFDOORS.DAT"), old);
}

TEST(ReplaceFile, RefusesADirectory) {
  TempDir dir;
  test::MakeDir(dir / "DOOR.SYS");
  EXPECT_FALSE(ReplaceFile(dir / "DOOR.SYS", "x"));
}

}  // namespace
}  // namespace platform
