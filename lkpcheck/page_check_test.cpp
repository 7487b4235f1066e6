#include "lkpcheck/page_check.h"

#include <gtest/gtest.h>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

TEST(PageCheckTest, CountsPagesAsTheDoorReadsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    int pages;
    std::string first;
  } const cases[] = {
      {"none", "", 0, ""},
      {"one page", "Sam says: hi     \r\n\r", 1, "Sam says: hi     "},
      {"two pages", "A says: x\r\n\rB says: y\r\n\r", 2, "A says: x"},
      {"Ctrl-Z ends the file",
       "A says: x\r\n\r\x1a"
       "B says: y\r\n\r",
       1, "A says: x"},
      {"a long first page is cut", std::string(120, 'p') + "\n", 1, std::string(98, 'p')},
  };
  for (const auto& c : cases) {
    const PageCount count = CountPages(c.bytes);
    EXPECT_EQ(count.pages, c.pages) << c.what;
    EXPECT_EQ(count.first, c.first) << c.what;
  }
}

TEST(PageCheckTest, ListsPagesAndLeavesThemWhereTheyAre) {
  TempDir dir;
  Report missing;
  CheckPages(missing, dir / "node1", 1, 3);
  EXPECT_EQ(ProblemsWith(missing, "does not exist", "create it"), 1);

  MakeDir(dir / "node1");
  MakeDir(dir / "node1/MWORK");
  const std::string page = "Bob says: hello     \r\n\rAnn says: hi     \r\n\r";
  WriteFile(dir / "node1/MWORK/PAGE.002", page);
  WriteFile(dir / "node1/MWORK/page.012", "Cy says: x\r\n\r");
  Report report;
  CheckPages(report, dir / "node1", 2, 3);
  const std::string text = report.Text();
  EXPECT_NE(text.find("PAGE.002: 2 pages for node 2, first \"Bob says: hello     \"; the door "
                      "shows the first one to this caller"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("page.012: 1 page for node 12"), std::string::npos) << text;
  EXPECT_EQ(report.Warnings(), 0) << text;
  EXPECT_EQ(ReadFile(dir / "node1/MWORK/PAGE.002"), page);
}

}  // namespace
}  // namespace lkpcheck
