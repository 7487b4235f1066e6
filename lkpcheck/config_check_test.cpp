#include "lkpcheck/config_check.h"

#include <gtest/gtest.h>

#include <memory>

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
    WriteFile("LKP.CFG", text);
    report_ = Report();
    door_ = std::make_unique<doorenv::DoorContext>();
    state_ = std::make_unique<doorenv::ConfigReaderState>();
    CheckConfigFile(report_, "LKP.CFG", *door_, *state_);
    return report_.Text();
  }

  TempDir dir_;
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
      {"BBSDir C:\\RA;old", "looked for in C:\\RA", nullptr},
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
    EXPECT_EQ(report_.Warnings(), c.problem ? 1 : 0) << c.line << "\n" << text;
    if (c.problem) {
      EXPECT_EQ(ProblemsWith(report_, "line 1", c.problem), 1) << c.line << text;
    }
  }
}

TEST_F(ConfigCheckTest, TheSessionRecordIsFilledAsByTheDoor) {
  Check("; comment\nNode 4\nSystemName My Board\nBBSDir /srv/bbs\n");
  EXPECT_EQ(door_->ConfiguredNode, 4);
  EXPECT_EQ(door_->BBSDir.View(), "/srv/bbs");
  EXPECT_TRUE(door_->ConfiguredSystemNameGiven);
  EXPECT_EQ(door_->ConfiguredSystemName.View(), "My Board");
}

TEST_F(ConfigCheckTest, LongLinesAndMissingFiles) {
  Check("SysopName " + std::string(300, 'a') + "\n");
  EXPECT_EQ(ProblemsWith(report_, "line 1 is longer than 256"), 1);
  EXPECT_EQ(ProblemsWith(report_, "line 1 (continued)", "no keyword"), 1);

  Report report;
  doorenv::DoorContext door;
  doorenv::ConfigReaderState state;
  CheckConfigFile(report, "C:\\DOORS\\NONE.CFG", door, state);
  EXPECT_EQ(ProblemsWith(report, "C:\\DOORS\\NONE.CFG", "not found", "NONE.CFG"), 1);
  EXPECT_EQ(door.LastError, 4);
}

}  // namespace
}  // namespace lkpcheck
