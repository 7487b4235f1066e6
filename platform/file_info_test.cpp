/*
 * Checks type, size, state and removal on real files, directories, links and a fifo in a temporary
 * directory. Some paths are given in DOS spelling to show that the lookup goes through
 * case-insensitive matching.
 */
#include "platform/file_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::MakeDir;
using test::TempDir;
using test::WriteFile;

TEST(FileInfoTest, TypeOf) {
  TempDir dir;
  MakeDir(dir / "mwork");
  WriteFile(dir / "mwork/lknodes.cfg", "abc");
  // Nobody has the fifo open at the other end. Asking for its type must not open it, or the test
  // could hang.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("mwork", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  EXPECT_EQ(TypeOf(dir.path() + "\\MWORK\\LKNODES.CFG"), FileType::kRegular);
  EXPECT_EQ(TypeOf(dir.path() + "\\MWORK"), FileType::kDirectory);
  EXPECT_EQ(TypeOf(dir.path() + "\\MWORK\\"), FileType::kDirectory);
  EXPECT_EQ(TypeOf(dir / "fifo"), FileType::kOther);
  EXPECT_EQ(TypeOf(dir / "link"), FileType::kDirectory);
  EXPECT_EQ(TypeOf(dir / "dangling"), FileType::kNone);
  EXPECT_EQ(TypeOf(dir / "none"), FileType::kNone);
  EXPECT_EQ(TypeOf(""), FileType::kNone);
}

// An empty file has size 0, which is a value; a directory or a missing name gives none.
TEST(FileInfoTest, FileSize) {
  TempDir dir;
  MakeDir(dir / "sub");
  WriteFile(dir / "Users.Dat", std::string(1234, 'u'));
  WriteFile(dir / "empty", "");
  EXPECT_EQ(FileSize(dir.path() + "\\USERS.DAT"), 1234u);
  EXPECT_EQ(FileSize(dir / "empty"), 0u);
  EXPECT_FALSE(FileSize(dir / "sub"));
  EXPECT_FALSE(FileSize(dir / "none"));
}

TEST(FileInfoTest, StateOfChangesWithEveryWriteAndReplacement) {
  TempDir dir;
  const std::string path = dir / "log";
  EXPECT_FALSE(StateOf(path).exists);
  WriteFile(path, "one\r\n");
  const FileState first = StateOf(path);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 5u);
  EXPECT_EQ(StateOf(path), first) << "unchanged, the same";
  {
    // Appending takes the size from 5 to 10 bytes, so the states differ even if both writes carry
    // the same timestamp.
    std::FILE* log = std::fopen(path.c_str(), "ab");
    ASSERT_NE(log, nullptr);
    std::fputs("two\r\n", log);
    std::fclose(log);
  }
  const FileState grown = StateOf(path);
  EXPECT_NE(grown, first);
  // The same size and contents, but another file in its place.
  WriteFile(dir / "other", "one\r\ntwo\r\n");
  // Both files exist until the rename, so they have different inodes. That tells them apart
  // although each holds the same 10 bytes.
  ASSERT_EQ(::rename((dir / "other").c_str(), path.c_str()), 0);
  EXPECT_NE(StateOf(path), grown);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(StateOf(path), FileState{});
}

TEST(FileInfoTest, RemoveFile) {
  TempDir dir;
  MakeDir(dir / "sub");
  WriteFile(dir / "page.1", "x");
  EXPECT_TRUE(RemoveFile(dir.path() + "\\PAGE.1"));
  EXPECT_EQ(TypeOf(dir / "page.1"), FileType::kNone);
  // Removing the same name twice fails the second time, and a directory is refused and left in
  // place.
  EXPECT_FALSE(RemoveFile(dir / "page.1"));
  EXPECT_FALSE(RemoveFile(dir / "sub"));
  EXPECT_EQ(TypeOf(dir / "sub"), FileType::kDirectory);
}

}  // namespace
}  // namespace platform
