/*
 * Checks the report's exact layout and the escaping of text that comes from outside. The Report
 * tests fill a report through its public calls and compare what Text() returns before and after
 * the word "Summary". The other tests feed raw bytes to Escaped, Quoted and Where and look at the
 * visible form.
 */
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
  // Each problem must turn up twice: once before the summary, in its section, and once after it.
  // The first search starts at the beginning, the second at the summary.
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

TEST(ReportTest, TitleStartsItsSectionsFirstLineProblemsKeepTheirOwn) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(Report&);
    std::string body;
  } const cases[] = {
      {"info first",
       [](Report& r) {
         r.Section("One");
         r.Info("a");
         r.Info("b");
       },
       "One: a\n  b\n"},
      {"problem first",
       [](Report& r) {
         r.Section("One");
         r.Warning("w");
         r.Info("a");
       },
       "One:\n  WARNING: w\n  a\n"},
      {"empty sections",
       [](Report& r) {
         r.Section("One");
         r.Section("Two");
       },
       "One:\nTwo:\n"},
      {"also joins the info line before",
       [](Report& r) {
         r.Section("One");
         r.Info("a");
         r.Also("b");
         r.Section("Two");
         r.Also("c");
       },
       "One: a; b\nTwo: c\n"},
      {"also after a problem",
       [](Report& r) {
         r.Section("One");
         r.Info("a");
         r.Warning("w");
         r.Also("b");
       },
       "One: a\n  WARNING: w\n  b\n"},
  };
  for (const auto& c : cases) {
    Report report;
    c.fill(report);
    const std::string text = report.Text();
    // Everything before the summary is compared whole, so a stray space or newline fails the test
    // as well. In the "empty sections" row, "Two:" is still pending when Text() is called and has
    // to be added there.
    EXPECT_EQ(text.substr(0, text.find("Summary: ")), c.body) << c.name;
    EXPECT_NE(text.find("\nSummary: "), std::string::npos) << c.name;
  }
}

TEST(ReportTest, QuotedShowsControlBytes) {
  EXPECT_EQ(Quoted("a\x1b[2Jb\x7f"), "\"a\\x1B[2Jb\\x7F\"");
  EXPECT_EQ(Quoted(""), "\"\"");
}

TEST(ReportTest, C1ControlsAreEscapedUtf8Stays) {
  struct Case {
    // Some literals are split because a hex escape takes in all hex digits after it: "\x9B2J"
    // would be read as the escape \x9B2 and a J.
    std::string in, want;
  } const cases[] = {
      {"Ren\x82 \x9B"
       "2J",
       "Ren\\x82 \\x9B"
       "2J"},  // lone bytes: CP437 letters, 8-bit CSI
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B"
       "2J"},  // U+009B in UTF-8
      {"Caf\xC3\xA9 \xD1\x80 \xE2\x82\xAC", "Caf\xC3\xA9 \xD1\x80 \xE2\x82\xAC"},  // UTF-8
      {"\xA0\xFF\xE2\x82", "\xA0\xFF\xE2\\x82"},  // other bytes stay; a cut one's C1 goes
      {"\xC0\x80", "\xC0\\x80"},                  // no overlong form
  };
  // In the last row C0 is no valid lead byte, so the two bytes are judged singly: C0 is at least
  // A0 and stays, while 80 falls among the C1 controls and is escaped.
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.in), c.want) << c.in;
}

TEST(ReportTest, PathsFromFilesShowControlBytes) {
  // A node directory line or SYSDAT2.DAT text holding an escape sequence.
  const std::string shown = Where(
      "/nowhere/\x1b]0;pwned\x07"
      "dir");
  // The path is absolute and has no drive letter, so Where returns a single form of it, without
  // the current directory.
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\x1B]0;pwned\\x07dir"), std::string::npos) << shown;
}

}  // namespace
}  // namespace lkpcheck
