#include "lkpcheck/report.h"

#include <gtest/gtest.h>

namespace lkpcheck {
namespace {

TEST(ReportTest, SummaryCountsAndRepeatsEveryProblem) {
  Report report;
  report.Section("One");
  report.Info("fine");
  report.Warning("first thing");
  report.Error("second thing");
  report.Warning("third thing");
  EXPECT_EQ(report.Warnings(), 2);
  EXPECT_EQ(report.Errors(), 1);
  const std::string text = report.Text();
  const std::size_t summary = text.find("Summary");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_NE(text.find("would not start. 1 error, 2 warnings", summary), std::string::npos);
  for (const char* problem : {"WARNING: first thing", "ERROR: second thing", "WARNING: third"}) {
    EXPECT_LT(text.find(problem), summary) << problem;
    EXPECT_NE(text.find(problem, summary), std::string::npos) << problem;
  }
}

TEST(ReportTest, CleanReport) {
  Report report;
  report.Info("fine");
  EXPECT_NE(report.Text().find("The door would start. No problems found."), std::string::npos);
}

TEST(ReportTest, QuotedShowsControlBytes) {
  EXPECT_EQ(Quoted("a\x1b[2Jb\x7f"), "\"a\\x1B[2Jb\\x7F\"");
  EXPECT_EQ(Quoted(""), "\"\"");
}

TEST(ReportTest, PathsFromFilesShowControlBytes) {
  // A node directory line or SYSDAT2.DAT text holding an escape sequence.
  const std::string shown = Where(
      "/nowhere/\x1b]0;pwned\x07"
      "dir");
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\x1B]0;pwned\\x07dir"), std::string::npos) << shown;
}

}  // namespace
}  // namespace lkpcheck
