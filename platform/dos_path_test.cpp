/*
 * Checks the exact host path text produced for DOS-style paths: drives, letter case, names that
 * match nothing, dots and trailing slashes. Tests that need real names build a small tree in a
 * temporary directory and ask for it in another spelling. They need a file system that tells
 * letter case apart, since some create names differing only in case. Drives and relative paths go
 * through the process's environment and current directory, which scoped helpers set for the length
 * of a test.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::MakeDir;
using test::ScopedChdir;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

TEST(DosPathTest, Separators) {
  EXPECT_TRUE(IsSeparator('\\'));
  EXPECT_TRUE(IsSeparator('/'));
  EXPECT_FALSE(IsSeparator(':'));
  EXPECT_FALSE(IsSeparator('a'));
  EXPECT_TRUE(EndsWithSeparator("C:\\BBS\\"));
  EXPECT_TRUE(EndsWithSeparator("/srv/bbs/"));
  EXPECT_FALSE(EndsWithSeparator("C:\\BBS"));
  EXPECT_FALSE(EndsWithSeparator(""));
}

// Only an empty text gives an empty result; a bare drive gives "." instead, as the unmapped drive
// test shows.
TEST(DosPathTest, EmptyStaysEmpty) {
  EXPECT_EQ(HostPath(""), "");
}

// No entry of the host's root may match LKPNOSUCH in any letter case. The first lookup then fails,
// and both components keep their spelling.
TEST(DosPathTest, BackslashesBecomeSlashes) {
  EXPECT_EQ(HostPath("\\LKPNOSUCH\\CALLERS.LOG"), "/LKPNOSUCH/CALLERS.LOG");
  EXPECT_EQ(HostPath("/LKPNOSUCH/CALLERS.LOG"), "/LKPNOSUCH/CALLERS.LOG");
}

// Dropping "C:" leaves the rest to decide: "\LKPNOSUCH" starts at the root, "NODE1" stays
// relative. The current directory is a new, empty one, so NODE1 finds no other spelling there.
TEST(DosPathTest, UnmappedDriveIsDropped) {
  TempDir dir;
  ScopedChdir cd(dir.path());
  ScopedEnv drive("DOSDRIVE_C", std::nullopt);
  EXPECT_EQ(HostPath("C:\\LKPNOSUCH"), "/LKPNOSUCH");
  EXPECT_EQ(HostPath("C:NODE1"), "NODE1");
  EXPECT_EQ(HostPath("c:\\LKPNOSUCH\\X"), "/LKPNOSUCH/X");
  EXPECT_EQ(HostPath("C:"), ".");
}

TEST(DosPathTest, DriveMapsToItsVariable) {
  TempDir dir;
  MakeDir(dir / "bbs");
  MakeDir(dir / "bbs/mwork");
  WriteFile(dir / "bbs/mwork/users.dat", "");
  ScopedEnv drive("DOSDRIVE_C", dir.path());
  EXPECT_EQ(HostPath("C:\\BBS\\MWORK\\USERS.DAT"), dir / "bbs/mwork/users.dat");
  // A doubled separator, as a path built by appending "\MWORK" to "C:\BBS\".
  EXPECT_EQ(HostPath("C:\\BBS\\\\MWORK\\USERS.DAT"), dir / "bbs/mwork/users.dat");
  // The drive letter in either case.
  EXPECT_EQ(HostPath("c:\\bbs\\mwork\\users.dat"), dir / "bbs/mwork/users.dat");
  // A drive without a root is relative to the drive's directory.
  EXPECT_EQ(HostPath("C:BBS"), dir / "bbs");
  // With nothing after the drive, a trailing slash is taken from the variable's value, which has
  // none here. In the next case the path's own separator asks for it.
  EXPECT_EQ(HostPath("C:"), dir.path());
  EXPECT_EQ(HostPath("C:\\"), dir.path() + "/");
  // Other drives are not mapped by it.
  ScopedEnv other("DOSDRIVE_D", std::nullopt);
  EXPECT_EQ(HostPath("D:\\LKPNOSUCH"), "/LKPNOSUCH");
}

// The value is split into components like the path, so its final slash and the path's leading one
// do not double up. That slash does not count as trailing either once a path follows the drive.
TEST(DosPathTest, DriveVariableWithTrailingSlash) {
  TempDir dir;
  MakeDir(dir / "node1");
  ScopedEnv drive("DOSDRIVE_E", dir.path() + "/");
  EXPECT_EQ(HostPath("E:\\NODE1"), dir / "node1");
  EXPECT_EQ(HostPath("E:\\NODE1\\"), dir / "node1/");
}

// The temporary directory's own components exist as written and are kept. NWORK is then found as
// nwork, and CALLERS.LOG is looked up inside that matched name.
TEST(DosPathTest, UpperCaseNameFindsLowerCaseFile) {
  TempDir dir;
  MakeDir(dir / "nwork");
  WriteFile(dir / "nwork/callers.log", "");
  EXPECT_EQ(HostPath(dir.path() + "\\NWORK\\CALLERS.LOG"), dir / "nwork/callers.log");
}

TEST(DosPathTest, LowerCaseNameFindsUpperCaseFile) {
  TempDir dir;
  MakeDir(dir / "NWORK");
  WriteFile(dir / "NWORK/CALLERS.LOG", "");
  EXPECT_EQ(HostPath(dir.path() + "/nwork/callers.log"), dir / "NWORK/CALLERS.LOG");
  EXPECT_EQ(HostPath(dir.path() + "/NwOrK/Callers.Log"), dir / "NWORK/CALLERS.LOG");
}

TEST(DosPathTest, NestedDirectoriesResolveCaseInsensitively) {
  TempDir dir;
  MakeDir(dir / "Bbs");
  MakeDir(dir / "Bbs/nodes");
  MakeDir(dir / "Bbs/nodes/NODE1");
  WriteFile(dir / "Bbs/nodes/NODE1/Dorinfo1.Def", "");
  EXPECT_EQ(HostPath(dir.path() + "\\BBS\\NODES\\node1\\DORINFO1.DEF"),
            dir / "Bbs/nodes/NODE1/Dorinfo1.Def");
}

// The name as written is tried before the directory is scanned. Without that order "users.dat"
// would come back as "USERS.DAT", because capitals sort first in byte order.
TEST(DosPathTest, ExactNameWinsOverOtherCases) {
  TempDir dir;
  WriteFile(dir / "USERS.DAT", "");
  WriteFile(dir / "users.dat", "");
  EXPECT_EQ(HostPath(dir / "users.dat"), dir / "users.dat");
  EXPECT_EQ(HostPath(dir / "USERS.DAT"), dir / "USERS.DAT");
}

// "Users.Dat" wins because 'U' (0x55) sorts before the 'u' (0x75) that starts the other two.
TEST(DosPathTest, SeveralMatchesTakeTheFirstInNameOrder) {
  TempDir dir;
  WriteFile(dir / "users.dat", "");
  WriteFile(dir / "Users.Dat", "");
  WriteFile(dir / "uSERS.dAT", "");
  EXPECT_EQ(HostPath(dir / "USERS.DAT"), dir / "Users.Dat");
}

TEST(DosPathTest, FirstInNameOrderDoesNotDependOnDirectoryOrder) {
  // Every letter-case spelling of "abcde" but the one asked for, so that the
  // directory's own order would rarely give the smallest name first.
  TempDir dir;
  for (int bits = 0; bits < 32; ++bits) {
    std::string name = "abcde";
    for (int i = 0; i < 5; ++i) {
      // Bit i makes letter i a capital: bits 10 (binary 01010) gives "aBcDe", bits 31 gives
      // "ABCDE".
      if (bits & (1 << i)) name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    // If the asked spelling existed it would be returned at once and nothing would be scanned. 31
    // files remain, all of them matches.
    if (name != "aBcDe") WriteFile(dir / name, "");
  }
  EXPECT_EQ(HostPath(dir / "aBcDe"), dir / "ABCDE");
}

// In the second path Missing matches nothing, so lookups stop there and NWORK keeps its capitals,
// although the directory above holds an nwork.
TEST(DosPathTest, MissingNamesAreKeptAsWritten) {
  TempDir dir;
  MakeDir(dir / "nwork");
  EXPECT_EQ(HostPath(dir.path() + "\\NWORK\\NEW.LOG"), dir / "nwork/NEW.LOG");
  EXPECT_EQ(HostPath(dir.path() + "\\Missing\\NWORK"), dir / "Missing/NWORK");
}

// "." and ".." are copied without a lookup and not folded away. NODE1 is therefore searched for in
// "nwork/..", which the system resolves to the temporary directory.
TEST(DosPathTest, DotComponentsPassThrough) {
  TempDir dir;
  MakeDir(dir / "nwork");
  MakeDir(dir / "node1");
  EXPECT_EQ(HostPath(dir.path() + "\\NWORK\\..\\NODE1"), dir / "nwork/../node1");
  EXPECT_EQ(HostPath(dir.path() + "\\.\\NWORK"), dir / "./nwork");
}

TEST(DosPathTest, CurrentDirectoryPrefix) {
  TempDir dir;
  WriteFile(dir / "dorinfo1.def", "");
  ScopedChdir cd(dir.path());
  EXPECT_EQ(HostPath(".\\DORINFO1.DEF"), "./dorinfo1.def");
  EXPECT_EQ(HostPath(".\\DORINFO2.DEF"), "./DORINFO2.DEF");
  EXPECT_EQ(HostPath(".\\"), "./");
  EXPECT_EQ(HostPath("."), ".");
}

// The first component is looked up in ".", but no "./" is put in front of the result.
TEST(DosPathTest, RelativePathsResolveAgainstTheCurrentDirectory) {
  TempDir dir;
  MakeDir(dir / "nwork");
  WriteFile(dir / "nwork/callers.log", "");
  ScopedChdir cd(dir.path());
  EXPECT_EQ(HostPath("NWORK\\CALLERS.LOG"), "nwork/callers.log");
  EXPECT_EQ(HostPath("NWORK\\\\CALLERS.LOG"), "nwork/callers.log");
  EXPECT_EQ(HostPath("NODE1"), "NODE1");
}

TEST(DosPathTest, NativeAbsolutePathsPassUnchanged) {
  TempDir dir;
  MakeDir(dir / "node1");
  WriteFile(dir / "node1/door.sys", "");
  EXPECT_EQ(HostPath(dir / "node1/door.sys"), dir / "node1/door.sys");
  EXPECT_EQ(HostPath(dir / "node1/"), dir / "node1/");
  // The root has no components; the slash that marks it absolute also serves as the trailing one.
  EXPECT_EQ(HostPath("/"), "/");
}

// Any number of final separators comes out as one slash.
TEST(DosPathTest, TrailingSeparatorIsKept) {
  TempDir dir;
  MakeDir(dir / "nwork");
  EXPECT_EQ(HostPath(dir.path() + "\\NWORK\\"), dir / "nwork/");
  EXPECT_EQ(HostPath(dir.path() + "\\NWORK\\\\"), dir / "nwork/");
}

// The link is matched by its own name and stays in the result as "Link", not "real". Reading the
// directory for the next component follows it to the target.
TEST(DosPathTest, MatchesDirectoriesThroughSymbolicLinks) {
  TempDir dir;
  MakeDir(dir / "real");
  WriteFile(dir / "real/exitinfo.bbs", "");
  ASSERT_EQ(::symlink("real", (dir / "Link").c_str()), 0);
  EXPECT_EQ(HostPath(dir.path() + "\\LINK\\EXITINFO.BBS"), dir / "Link/exitinfo.bbs");
}

}  // namespace
}  // namespace platform
