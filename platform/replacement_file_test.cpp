/*
 * Checks replacement from outside, by listing the directory and reading the file before, during
 * and after. The first two tests run with unnamed files allowed and refused, since the two ways
 * leave different entries while writing but must end alike.
 */
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::Entries;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(ReplacementFile, SeenOnlyWhenCompleteAndLockedUntilDone) {
  for (auto unnamed : {ReplacementFile::Unnamed::kAllowed, ReplacementFile::Unnamed::kRefused}) {
    const bool named = unnamed == ReplacementFile::Unnamed::kRefused;
    TempDir dir;
    WriteFile(dir / "PAGE.001", "old");
    {
      auto replacement = ReplacementFile::Beside(dir / "PAGE.001", unnamed);
      ASSERT_TRUE(replacement);
      ASSERT_TRUE(replacement->file().WriteAll("new"));
      EXPECT_EQ(ReadFile(dir / "PAGE.001"), "old");
      // The named way shows its temporary beside the old file. A count of one relies on a file
      // system that takes O_TMPFILE.
      EXPECT_EQ(Entries(dir.path()).size(), named ? 2u : 1u);
      ASSERT_TRUE(replacement->Commit());
      EXPECT_EQ(ReadFile(dir / "PAGE.001"), "new");
      EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"PAGE.001"});
      // Whoever opens it in its place waits for the replacement to finish.
      EXPECT_FALSE(File::Open(dir / "PAGE.001", Access::kReadWrite, Share::kCompat));
    }
    // Leaving the block destroyed the replacement and closed its descriptor, which released the
    // lock.
    EXPECT_TRUE(File::Open(dir / "PAGE.001", Access::kReadWrite, Share::kCompat));
  }
}

TEST(ReplacementFile, OneNeverPutInPlaceGoesWithoutATrace) {
  for (auto unnamed : {ReplacementFile::Unnamed::kAllowed, ReplacementFile::Unnamed::kRefused}) {
    TempDir dir;
    WriteFile(dir / "DOOR.SYS", "old");
    {
      auto replacement = ReplacementFile::Beside(dir / "DOOR.SYS", unnamed);
      ASSERT_TRUE(replacement);
      // No Commit follows, so the end of the block must discard the new file.
      ASSERT_TRUE(replacement->file().WriteAll("half"));
    }
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"DOOR.SYS"});
    EXPECT_EQ(ReadFile(dir / "DOOR.SYS"), "old");
  }
}

TEST(ReplacementFile, NoPlaceInADirectoryThatIsNotThere) {
  TempDir dir;
  EXPECT_FALSE(ReplacementFile::Beside(dir / "missing/DOOR.SYS"));
  // The directory exists here, but the path ends in a slash and so names no file; it is refused
  // before any directory is opened.
  EXPECT_FALSE(ReplacementFile::Beside(dir.path() + "/"));
}

}  // namespace
}  // namespace platform
