/*
 * Checks variable lookup and directory changes against the real process state. Scoped helpers set
 * the variables and the starting directory, and CurrentDirectory confirms where each change led.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::MakeDir;
using test::ScopedChdir;
using test::ScopedEnv;
using test::TempDir;

// A variable set to nothing gives an empty string, which differs from the no-value result of an
// unset one.
TEST(EnvironmentTest, GetEnv) {
  ScopedEnv set("LKP_TEST_VALUE", std::string("node 1"));
  ScopedEnv empty("LKP_TEST_EMPTY", std::string());
  ScopedEnv unset("LKP_TEST_UNSET", std::nullopt);
  EXPECT_EQ(GetEnv("LKP_TEST_VALUE"), "node 1");
  EXPECT_EQ(GetEnv("LKP_TEST_EMPTY"), "");
  EXPECT_EQ(GetEnv("LKP_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(GetEnv(nullptr), std::nullopt);
}

TEST(EnvironmentTest, ChangeDirectoryThroughDosPath) {
  TempDir dir;
  MakeDir(dir / "Node1");
  ScopedChdir back(dir.path());  // restores the starting directory at the end
  // getcwd reports a path free of symbolic links, so these comparisons need the temporary
  // directory's path to be free of them too.
  EXPECT_EQ(CurrentDirectory(), dir.path());
  EXPECT_TRUE(ChangeDirectory(dir.path() + "\\NODE1\\"));
  EXPECT_EQ(CurrentDirectory(), dir / "Node1");
  EXPECT_TRUE(ChangeDirectory(".."));
  EXPECT_EQ(CurrentDirectory(), dir.path());
  EXPECT_TRUE(ChangeDirectory("NODE1"));
  EXPECT_EQ(CurrentDirectory(), dir / "Node1");
}

TEST(EnvironmentTest, ChangeDirectoryWithDrive) {
  TempDir dir;
  MakeDir(dir / "bbs");
  ScopedChdir back(dir.path());
  ScopedEnv drive("DOSDRIVE_C", dir.path());
  EXPECT_TRUE(ChangeDirectory("C:\\BBS"));
  EXPECT_EQ(CurrentDirectory(), dir / "bbs");
}

// An ordinary file resolves to a path but cannot be entered; the empty text never reaches chdir.
TEST(EnvironmentTest, FailedChangeStaysPut) {
  TempDir dir;
  test::WriteFile(dir / "file", "");
  ScopedChdir back(dir.path());
  EXPECT_FALSE(ChangeDirectory(dir / "none"));
  EXPECT_FALSE(ChangeDirectory(dir / "file"));
  EXPECT_FALSE(ChangeDirectory(""));
  EXPECT_EQ(CurrentDirectory(), dir.path());
}

}  // namespace
}  // namespace platform
