/*
 * The tests write LKNODES.CFG or LKACTION.CFG into a temporary current directory and check the
 * returned table and the warnings. Both checks read from the current directory, so the fixture
 * changes into it before each test. The log functions are not exercised here.
 */
#include "lkpcheck/control_check.h"

#include <gtest/gtest.h>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

class ControlCheckTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedChdir here_{dir_.path()};
};

// The directory is empty, so each check must return nothing and add one error that tells the sysop
// to create the file.
TEST_F(ControlCheckTest, MissingFilesStopTheDoor) {
  Report report;
  EXPECT_FALSE(CheckNodeList(report));
  EXPECT_FALSE(CheckActionList(report));
  EXPECT_EQ(report.Errors(), 2);
  EXPECT_EQ(ProblemsWith(report, "LKNODES.CFG not found", "create it"), 1);
  EXPECT_EQ(ProblemsWith(report, "LKACTION.CFG not found", "create it"), 1);
}

// The 120 characters make one warning and not two: the first piece is cut, and the rest ends in a
// line feed and draws no complaint.
TEST_F(ControlCheckTest, NodeLines) {
  struct Case {
    const char* what;
    std::string file;
    const char* problem;  // nullptr: none
  } const cases[] = {
      {"plain lines", "N1\r\nN2\n", nullptr},
      {"a line cut at 98 characters", std::string(120, 'a') + "\n", "line 1 is longer than 98"},
      {"a last line without its end", "N1\nN22", "line 2 has no line end"},
  };
  for (const auto& c : cases) {
    WriteFile("LKNODES.CFG", c.file);
    Report report;
    ASSERT_TRUE(CheckNodeList(report)) << c.what;
    EXPECT_EQ(report.Warnings(), c.problem ? 1 : 0) << c.what;
    if (c.problem) {
      EXPECT_EQ(ProblemsWith(report, c.problem), 1) << c.what;
    }
  }
}

TEST_F(ControlCheckTest, ActionLines) {
  struct Case {
    const char* what;
    std::string file;
    std::size_t count;
    const char* problem;
  } const cases[] = {
      {"entries and a comment", "; comment\nRead%Reading\n\nFile%Files\n", 2, nullptr},
      {"a long comment does no harm", "; " + std::string(80, 'c') + "\nRead%Reading\n", 1, nullptr},
      {"a line starting with %", "a%b\n%ends\nc%d\n", 1, "line 2 starts with \"%\""},
      {"a pattern over 24 characters", std::string(30, 'p') + "%x\n", 1, "pattern"},
      {"a line cut at 48 characters", "a%" + std::string(60, 'x') + "\n", 1, "line 1 is longer"},
  };
  for (const auto& c : cases) {
    WriteFile("LKACTION.CFG", c.file);
    Report report;
    const auto table = CheckActionList(report);
    ASSERT_TRUE(table) << c.what;
    EXPECT_EQ(table->count, c.count) << c.what;
    if (c.problem) {
      // At least one, as a single line may draw several warnings, such as one for its length and
      // one for its activity.
      EXPECT_GE(ProblemsWith(report, c.problem), 1) << c.what;
    } else {
      // Both cases without a problem contain lines that have no "%", so the summary must mention
      // them.
      EXPECT_EQ(report.Warnings(), 0) << c.what;
      // Comment lines are counted in one line, not listed.
      EXPECT_NE(report.Text().find(" without \"%\" skipped: comments"), std::string::npos);
      EXPECT_EQ(report.Text().find("line 1:"), std::string::npos) << report.Text();
    }
  }
}

}  // namespace
}  // namespace lkpcheck
