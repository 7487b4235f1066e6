/*
 * Each test writes a small LKP.CFG into a temporary current directory, runs CheckConfigFile on it
 * and looks at the report text, the number of warnings or the filled session record. The fixture's
 * Check does the writing and running and keeps the objects of the last run, so a test reads
 * report_ and door_ only after calling it. The cases fix the length limits to the character, and
 * the wording that tells a line that took effect from one passed over.
 */
#include "lkpcheck/config_check.h"

#include <gtest/gtest.h>

#include <memory>

#include "doorenv/config/config_keywords.h"
#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

class ConfigCheckTest : public ::testing::Test {
 protected:
  // Reads the text as LKP.CFG; the report's text.
  std::string Check(const std::string& text) {
    // The report, the session record and the reader state are all new for each call, so nothing an
    // earlier text set can make a later case pass.
    WriteFile("LKP.CFG", text);
    report_ = Report();
    door_ = std::make_unique<doorenv::DoorContext>();
    state_ = std::make_unique<doorenv::ConfigReaderState>();
    CheckConfigFile(report_, "LKP.CFG", *door_, *state_);
    return report_.Text();
  }

  TempDir dir_;
  // Declared after dir_ because its initialiser needs dir_.path(), and members are built in the
  // order of declaration.
  ScopedChdir here_{dir_.path()};
  Report report_;
  std::unique_ptr<doorenv::DoorContext> door_;
  std::unique_ptr<doorenv::ConfigReaderState> state_;
};

TEST_F(ConfigCheckTest, EachLineSaysWhatItGave) {
  struct Case {
    std::string line;
    const char* taken;    // in the line's report
    const char* problem;  // nullptr: none
  } const cases[] = {
      {"node 3 ; first node", "Node = node 3", nullptr},
      {"BBSDir C:\\RA;old", "and SYSDAT2.DAT in C:\\RA", nullptr},
      {"ChatUserColour BRIGHT WHITE ON BLUE", "colour 0x1F", nullptr},
      {"InactivityTimeout 0", "default of 200 seconds stays", nullptr},
      {"PortAddress 2F8", "0x2F8", nullptr},
      {"Node=3", nullptr, "not \"=\""},
      {"Nodes 3", nullptr, "\"NODES\" is no keyword"},
      {"LocalMode No", "LocalMode = on", "does not switch it off"},
      {"BBSDir " + std::string(60, 'x'), "BBSDir = ignored", "longer than 59"},
      {"DoorDir /no/such/dir", "changes into /no/such/dir", "not found"},
  };
  for (const auto& c : cases) {
    const std::string text = Check(c.line + "\r\n");
    if (c.taken) {
      EXPECT_NE(text.find(c.taken), std::string::npos) << c.line << "\n" << text;
    }
    // The count is exact, so a second, unexpected warning for the same line fails as well.
    EXPECT_EQ(report_.Warnings(), c.problem ? 1 : 0) << c.line << "\n" << text;
    if (c.problem) {
      EXPECT_EQ(ProblemsWith(report_, "line 1", c.problem), 1) << c.line << text;
    }
  }
}

// The cases come from the door's own keyword table, so a keyword added there is tested here
// without a change. The value 1 suits only some keywords, so the test asks for no particular
// outcome, just for wording that is neither the bare "taken" nor an unfilled "{}".
TEST_F(ConfigCheckTest, EveryKeywordOfTheTableIsAccountedFor) {
  for (const auto& row : doorenv::ConfigKeywordTable()) {
    const std::string line = std::string(row.text) + " 1";
    const std::string text = Check(line + "\n");
    EXPECT_NE(text.find("line 1: " + std::string(row.text) + " = "), std::string::npos)
        << line << "\n"
        << text;
    EXPECT_EQ(text.find(" = taken"), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("{}"), std::string::npos) << line << "\n" << text;
  }
}

TEST_F(ConfigCheckTest, ALinePassedOverIsNotShownAsTaken) {
  const struct {
    std::string text;
    const char* problem;  // on line 2
  } cases[] = {
      {"LogFileName A.LOG\nLogFileName " + std::string(80, 'x'), "longer than 79"},
      {"DoorDir /tmp\nDoorDir /" + std::string(80, 'x'), "longer than 79"},
      {"BBSDir /tmp\nBBSDir /" + std::string(59, 'x'), "longer than 59"},
  };
  for (const auto& c : cases) {
    const std::string text = Check(c.text + "\n");
    EXPECT_EQ(ProblemsWith(report_, "line 2", c.problem), 1) << c.text << "\n" << text;
    EXPECT_NE(text.find("line 2: " + c.text.substr(0, c.text.find(' ')) + " = ignored"),
              std::string::npos)
        << text;
  }
}

TEST_F(ConfigCheckTest, ALineThatJustFillsTheReadIsWhole) {
  // 256 characters: the door's read ends just before the line end, which it
  // then reads as a blank line.
  Check("SysopName " + std::string(246, 'a') + "\nNode 2\n");
  EXPECT_EQ(report_.Warnings(), 0) << report_.Text();
  // "SysopName " has 10 characters, so 247 more make 257, one over the limit. The 246 above make
  // exactly 256.
  Check("SysopName " + std::string(247, 'a') + "\nNode 2\n");
  EXPECT_EQ(ProblemsWith(report_, "line 1 is longer than 256"), 1) << report_.Text();
}

TEST_F(ConfigCheckTest, TheSessionRecordIsFilledAsByTheDoor) {
  Check("; comment\nNode 4\nSystemName My Board\nBBSDir /srv/bbs\n");
  EXPECT_EQ(door_->ConfiguredNode, 4);
  EXPECT_EQ(door_->BBSDir.View(), "/srv/bbs");
  EXPECT_TRUE(door_->ConfiguredSystemNameGiven);
  EXPECT_EQ(door_->ConfiguredSystemName.View(), "My Board");
}

TEST_F(ConfigCheckTest, LongLinesAndMissingFiles) {
  // The line has 310 characters: 256 are read first and the other 54 follow as a piece of their
  // own. That piece is a run of "a" that is no keyword, and it keeps number 1 with "(continued)".
  Check("SysopName " + std::string(300, 'a') + "\n");
  EXPECT_EQ(ProblemsWith(report_, "line 1 is longer than 256"), 1);
  EXPECT_EQ(ProblemsWith(report_, "line 1 (continued)", "no keyword"), 1);

  // Check writes the file it reads, so the missing file needs a direct call with objects of its
  // own.
  Report report;
  doorenv::DoorContext door;
  doorenv::ConfigReaderState state;
  CheckConfigFile(report, "C:\\DOORS\\NONE.CFG", door, state);
  EXPECT_EQ(ProblemsWith(report, "C:\\DOORS\\NONE.CFG", "not found", "NONE.CFG"), 1);
  EXPECT_EQ(door.LastError, 4);
}

}  // namespace
}  // namespace lkpcheck
