#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/replacement_file.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using test::Entries;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// Replaces the file as the write-back does: opened for writing and locked
// first, when it is there.
bool Replace(const std::string& path, std::string_view bytes, const WriteCall& write = {}) {
  auto held = File::Open(path, Access::kReadWrite, Share::kCompat);
  return ReplaceFile(path, held ? &*held : nullptr, bytes, write);
}

TEST(ReplaceFile, ReplacesAndKeepsPermissions) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "old contents\r\n");
  chmod((dir / "DOOR.SYS").c_str(), 0640);
  const ino_t before = StatOf(dir / "DOOR.SYS").st_ino;
  ASSERT_TRUE(Replace(dir / "door.sys", "new\r\n"));  // found whatever its case
  EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), "new\r\n");
  const struct stat after = StatOf(dir / "DOOR.SYS");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before) << "a plain file is replaced, not rewritten";
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"DOOR.SYS"});
}

// Nothing holds the old file open when the new one takes its name: an NFS
// client would rename it aside first, and a kill between its two steps
// would leave no file under the name. It is held, locked, until then.
TEST(ReplaceFile, TheOldFileIsLetGoBeforeTheRename) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "old\r\n");
  auto held = File::Open(dir / "DOOR.SYS", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(held);
  const WriteCall checkLocked = [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
    EXPECT_GE(held->Descriptor(), 0) << "let go before the new file was written";
    EXPECT_FALSE(File::Open(dir / "DOOR.SYS", Access::kReadWrite, Share::kCompat));
    return ::write(fd, bytes, count);
  };
  ASSERT_TRUE(ReplaceFile(dir / "DOOR.SYS", &*held, "new\r\n", checkLocked));
  EXPECT_EQ(held->Descriptor(), -1);
  EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), "new\r\n");
}

TEST(ReplaceFile, AFileMadeAnewIsTheUsersAlone) {
  TempDir dir;
  const mode_t mask = umask(0);  // even with nothing masked
  ASSERT_TRUE(ReplaceFile(dir / "EXITINFO.BBS", nullptr, std::string("\0\1", 2)));
  umask(mask);
  EXPECT_EQ(ReadFile(dir / "EXITINFO.BBS"), std::string("\0\1", 2));
  EXPECT_EQ(StatOf(dir / "EXITINFO.BBS").st_mode & 07777, 0600u);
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
    EXPECT_FALSE(Replace(dir / "CHAIN.TXT", fresh, failing)) << failAfter;
    EXPECT_EQ(ReadFile(dir / "CHAIN.TXT"), old) << failAfter;
    EXPECT_EQ(Entries(dir.path()).size(), 1u) << "temporary file left behind";
  }
}

// Killed while writing, the replacement leaves the old file whole; a file
// system without unnamed files leaves a named one behind, which the next
// replacement removes.
TEST(ReplaceFile, AProcessKilledMidWriteLeavesTheOldFileWholeAndNoCopy) {
  for (auto unnamed : {ReplacementFile::Unnamed::kAllowed, ReplacementFile::Unnamed::kRefused}) {
    TempDir dir;
    const std::string old(100000, 'o');
    WriteFile(dir / "SFDOORS.DAT", old);
    const pid_t child = fork();
    if (child == 0) {
      auto replacement = ReplacementFile::Beside(dir / "SFDOORS.DAT", unnamed);
      if (!replacement) _exit(1);
      for (int i = 0; i < 100; ++i) {
        if (i == 50) ::kill(::getpid(), SIGKILL);
        if (::write(replacement->file().Descriptor(), std::string(1000, 'n').data(), 1000) < 0) {
          _exit(1);
        }
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(dir / "SFDOORS.DAT"), old);
    const std::size_t left = unnamed == ReplacementFile::Unnamed::kAllowed ? 1 : 2;
    EXPECT_EQ(Entries(dir.path()).size(), left);
    ASSERT_TRUE(Replace(dir / "SFDOORS.DAT", "next run\r\n"));
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"SFDOORS.DAT"});
  }
}

TEST(ReplaceFile, RemovesOnlyItsOwnLeftovers) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "old\r\n");
  const char* mine[] = {"DOOR.SYS.lkp-Ab12Cd", "DOOR.SYS.lkp-123456"};
  // A sysop's own copies, and what looks like an earlier version's mkstemp
  // name but cannot be told from one: all stay.
  const char* kept[] = {"DOOR.SYS.backup",      "DOOR.SYS.BACKUP",        "DOOR.SYS.old123",
                        "DOOR.SYS.Backup",      "DOOR.SYS.Old123",        "DOOR.SYS.x7Gh2Q",
                        "DOOR.SYS.123456",      "DOOR.SYS.lkp-toolong1",  "DOOR.SYS.x7Gh2",
                        "CHAIN.TXT.lkp-x7Gh2Q", "DOOR.SYS.lkp-Zz99zZ.bak"};
  for (const char* name : mine) WriteFile(dir / name, "copy\r\n");
  for (const char* name : kept) WriteFile(dir / name, "sysop's\r\n");
  // A link of that name is not a copy of ours, nor is a file with two names.
  ASSERT_EQ(symlink("DOOR.SYS", (dir / "DOOR.SYS.lkp-Link00").c_str()), 0);
  WriteFile(dir / "linked", "x");
  ASSERT_EQ(link((dir / "linked").c_str(), (dir / "DOOR.SYS.lkp-Hard00").c_str()), 0);
  ASSERT_TRUE(Replace(dir / "DOOR.SYS", "new\r\n"));
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert({"DOOR.SYS", "DOOR.SYS.lkp-Link00", "DOOR.SYS.lkp-Hard00", "linked"});
  EXPECT_EQ(Entries(dir.path()), expected);
}

TEST(ReplaceFile, RefusesADirectory) {
  TempDir dir;
  test::MakeDir(dir / "DOOR.SYS");
  EXPECT_FALSE(ReplaceFile(dir / "DOOR.SYS", nullptr, "x"));
}

TEST(ReplaceFile, ASymbolicLinkStaysAndItsTargetIsReplaced) {
  TempDir dir;
  test::MakeDir(dir / "real");
  WriteFile(dir / "real/DOOR.SYS", "old\r\n");
  chmod((dir / "real/DOOR.SYS").c_str(), 0604);
  ASSERT_EQ(symlink("real/DOOR.SYS", (dir / "DOOR.SYS").c_str()), 0);
  ASSERT_TRUE(Replace(dir / "DOOR.SYS", "new\r\n"));
  struct stat st {};
  ASSERT_EQ(lstat((dir / "DOOR.SYS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real/DOOR.SYS"), "new\r\n");
  EXPECT_EQ(StatOf(dir / "real/DOOR.SYS").st_mode & 07777, 0604u);
  EXPECT_EQ(Entries(dir / "real"), std::set<std::string>{"DOOR.SYS"});
  // A link that leads nowhere makes nothing.
  ASSERT_EQ(symlink("nowhere/CHAIN.TXT", (dir / "CHAIN.TXT").c_str()), 0);
  EXPECT_FALSE(ReplaceFile(dir / "CHAIN.TXT", nullptr, "x"));
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"CHAIN.TXT", "DOOR.SYS", "real"}));
}

TEST(ReplaceFile, AFileWithTwoNamesIsRewrittenInPlace) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", std::string(300, 'o'));
  ASSERT_EQ(link((dir / "DOOR.SYS").c_str(), (dir / "door.bak").c_str()), 0);
  const ino_t before = StatOf(dir / "DOOR.SYS").st_ino;
  for (const std::string& text : {std::string("short\r\n"), std::string(5000, 'n')}) {
    ASSERT_TRUE(Replace(dir / "DOOR.SYS", text));
    EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), text);
    EXPECT_EQ(ReadFile(dir / "door.bak"), text);
    EXPECT_EQ(StatOf(dir / "DOOR.SYS").st_ino, before);
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"DOOR.SYS", "door.bak"}));
}

// The door's user, as whom the write-back runs; root switches to a user of
// its own, anyone else stays who they are.
int AsDoorUser(const std::vector<gid_t>& groups, const std::function<int()>& body) {
  if (!test::IsRoot()) return body();
  return test::RunAs(test::kDoorUser, test::kDoorGroup, groups, body);
}

TEST(ReplaceFile, ADirectoryTheUserMayNotWriteGetsTheFileRewrittenInPlace) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "old\r\n");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "DOOR.SYS").c_str(), 0666);
  const ino_t before = StatOf(dir / "DOOR.SYS").st_ino;
  chmod(dir.path().c_str(), 0555);
  const int result = AsDoorUser({}, [&] { return Replace(dir / "DOOR.SYS", "new\r\n") ? 0 : 1; });
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), "new\r\n");
  EXPECT_EQ(StatOf(dir / "DOOR.SYS").st_ino, before);
}

// A board's DOOR.SYS, its user's and group's, rewritten by a door user in
// that group: the group stays, so the board can still read and write it.
TEST(ReplaceFile, TheGroupStaysWhenTheOwnerCannot) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root, to run as a board user and a door user";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  test::MakeDir(dir / "node");
  const std::string node = dir / "node";
  const std::string path = node + "/DOOR.SYS";
  WriteFile(path, "board's\r\n");
  ASSERT_EQ(chown(node.c_str(), test::kBoardUser, test::kBoardGroup), 0);
  ASSERT_EQ(chmod(node.c_str(), 0770), 0);
  ASSERT_EQ(chown(path.c_str(), test::kBoardUser, test::kBoardGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0660), 0);
  const ino_t before = StatOf(path).st_ino;
  EXPECT_EQ(AsDoorUser({test::kBoardGroup}, [&] { return Replace(path, "door's\r\n") ? 0 : 1; }),
            0);
  const struct stat after = StatOf(path);
  EXPECT_EQ(ReadFile(path), "door's\r\n");
  EXPECT_NE(after.st_ino, before);
  EXPECT_EQ(after.st_gid, test::kBoardGroup);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  EXPECT_EQ(
      test::RunAs(test::kBoardUser, test::kBoardGroup, {},
                  [&] { return File::Open(path, Access::kReadWrite, Share::kCompat) ? 0 : 1; }),
      0)
      << "the board can no longer open its DOOR.SYS";
}

// A door user who owns the file but is not in its group cannot give a new
// file that group: the file is rewritten in place, so the group keeps it.
TEST(ReplaceFile, AGroupThatWouldBeLostKeepsTheFileInPlace) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root, to run as a door user";
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  const std::string path = dir / "CHAIN.TXT";
  WriteFile(path, "old\r\n");
  ASSERT_EQ(chown(path.c_str(), test::kDoorUser, test::kOtherGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  const ino_t before = StatOf(path).st_ino;
  EXPECT_EQ(AsDoorUser({}, [&] { return Replace(path, "new\r\n") ? 0 : 1; }), 0);
  const struct stat after = StatOf(path);
  EXPECT_EQ(ReadFile(path), "new\r\n");
  EXPECT_EQ(after.st_ino, before);
  EXPECT_EQ(after.st_gid, test::kOtherGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
}

}  // namespace
}  // namespace platform
