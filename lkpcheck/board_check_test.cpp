/*
 * Runs the board checks on small board trees built on disk and looks at the report's text,
 * problems and warning count. The fixture makes a bbs and a main directory below a temporary one,
 * and each test adds the files its case needs. Sysdat ties the two directories together: the
 * SYSDAT2.DAT it writes in bbs holds the path of the main directory, where it puts SYSDAT1.DAT.
 */
#include "lkpcheck/board_check.h"

#include <gtest/gtest.h>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::MakeDir;
using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

class BoardCheckTest : public ::testing::Test {
 protected:
  BoardCheckTest() {
    MakeDir(dir_ / "bbs");
    MakeDir(dir_ / "main");
  }

  // The node count goes in low byte first at offsets 95 and 96, so 3 is stored as 03 00. A
  // sysdat1Size below 97 cuts off at least part of it; the 90-byte case loses both bytes.
  void Sysdat(const std::string& mainText, std::int16_t nodes, std::size_t sysdat1Size = 256) {
    std::string sysdat2(81, '\0');
    sysdat2.replace(0, mainText.size(), mainText);
    WriteFile(dir_ / "bbs/SYSDAT2.DAT", sysdat2);
    std::string record(256, '\0');
    record[95] = static_cast<char>(nodes & 0xFF);
    record[96] = static_cast<char>(nodes >> 8);
    WriteFile(dir_ / "main/SYSDAT1.DAT", record.substr(0, sysdat1Size));
  }

  // Must stay ahead of here_, whose initialiser uses its path; members are destroyed in reverse
  // order, so here_ goes first.
  TempDir dir_;
  ScopedChdir here_{dir_.path()};
  Report report_;
  bbsdata::SystemLocator locator_;
};

TEST_F(BoardCheckTest, SystemFiles) {
  struct Case {
    const char* what;
    std::string mainText;
    std::int16_t nodes;
    std::size_t sysdat1Size;
    std::int16_t nodeCount;
    const char* problem;  // nullptr: none
  } const cases[] = {
      {"complete", dir_ / "main/", 3, 256, 3, nullptr},
      {"no final separator", dir_ / "main", 3, 256, 0, "without a final separator"},
      {"a short SYSDAT1.DAT", dir_ / "main/", 3, 90, 0, "ends before the node count"},
      {"no nodes", dir_ / "main/", 0, 256, 0, "gives 0 nodes"},
  };
  for (const auto& c : cases) {
    Sysdat(c.mainText, c.nodes, c.sysdat1Size);
    // Fresh for each case, so that warnings and a node count from one case cannot satisfy the
    // next.
    Report report;
    bbsdata::SystemLocator locator;
    CheckSystemFiles(report, dir_ / "bbs", locator);
    EXPECT_EQ(locator.NodeCount, c.nodeCount) << c.what;
    EXPECT_EQ(report.Warnings(), c.problem ? 1 : 0) << c.what << "\n" << report.Text();
    if (c.problem) {
      EXPECT_EQ(ProblemsWith(report, c.problem), 1) << c.what;
    }
  }
  CheckSystemFiles(report_, dir_ / "nowhere", locator_);
  EXPECT_EQ(ProblemsWith(report_, "SYSDAT2.DAT not found", "set BBSDir"), 1);
}

TEST_F(BoardCheckTest, UserFileRecords) {
  MakeDir(dir_ / "main/MWORK");
  // 1000 bytes make 3 whole records of 256 bytes, 768 in all, with 232 left over.
  WriteFile(dir_ / "main/MWORK/USERS.DAT", std::string(1000, 'u'));
  CheckUserFile(report_, dir_ / "main/");
  EXPECT_NE(report_.Text().find("1000 bytes, 3 records"), std::string::npos) << report_.Text();
  EXPECT_EQ(ProblemsWith(report_, "partial record of 232 bytes"), 1);
}

TEST_F(BoardCheckTest, NodeRows) {
  MakeDir(dir_ / "node1");
  // Empty, so the name and activity expected below can only come from NWORK/CALLERS.LOG.
  WriteFile(dir_ / "node1/CALLERS", "");
  MakeDir(dir_ / "node1/NWORK");
  WriteFile(dir_ / "node1/NWORK/CALLERS.LOG", "JANE DOE logged on\r\nJANE in File area\r\n");
  door::NodeDirTable nodes;
  nodes[0] = dir_ / "node1";
  nodes[1] = dir_ / "node2";
  door::ActivityTable activities;
  activities.entries[0].pattern = "File area";
  activities.entries[0].activity = "Browsing files";
  activities.count = 1;
  // One more than the directories given above, which leaves node 3 without an entry.
  locator_.NodeCount = 3;
  CheckNodes(report_, nodes, activities, locator_);
  const std::string text = report_.Text();
  EXPECT_NE(text.find(": \"JANE DOE              Browsing files\""), std::string::npos) << text;
  EXPECT_EQ(ProblemsWith(report_, "line 2: directory", "node2", "not found", "create it"), 1);
  EXPECT_EQ(ProblemsWith(report_, "no line for node 3"), 1);
  // One warning each for nodes 2 and 3, so node 1 must add none.
  EXPECT_EQ(report_.Warnings(), 2);
}

}  // namespace
}  // namespace lkpcheck
