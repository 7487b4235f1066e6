/*
 * Runs the drop file check against files made in a temporary directory and looks for the expected
 * wording in the report. The fixture gives the door record an empty bbs directory and a configured
 * node of 3, and clears the environment variables that could change the outcome. Tests that loop
 * over cases make a new record and a new Report each time, because CheckInfoFile writes to both.
 */
#include "lkpcheck/info_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "lkpcheck/test_support.h"

namespace lkpcheck {
namespace {

using doorenv::test::CrLf;
using doorenv::test::FirstLines;
using doorenv::test::MakeDir;
using doorenv::test::ScopedChdir;
using doorenv::test::ScopedEnv;
using doorenv::test::SetModified;
using doorenv::test::TempDir;
using doorenv::test::WriteFile;
using test::ProblemsWith;

// Exactly the twelve lines the format requires, so cutting off the last one is enough to make the
// file too short.
const std::string kDorinfo = CrLf({"TEST BBS", "JOHN", "SYSOP", "COM1", "38400", "0", "JANE",
                                   "CALLER", "SPRINGFIELD", "1", "100", "60"});

class InfoCheckTest : public ::testing::Test {
 protected:
  InfoCheckTest() {
    MakeDir(dir_ / "bbs");
    door_->BBSDir = dir_ / "bbs";
    door_->ConfiguredNode = 3;
  }

  // here_ needs dir_ built before it. TASK is unset because it would win over the configured node
  // 3 if the shell running the tests had it set.
  TempDir dir_;
  ScopedChdir here_{dir_.path()};
  ScopedEnv task_{"TASK", std::nullopt};
  ScopedEnv ra_{"RA", std::nullopt};
  std::unique_ptr<doorenv::DoorContext> door_ = std::make_unique<doorenv::DoorContext>();
  Report report_;
};

TEST_F(InfoCheckTest, ReadsTheNewestAndMasksThePassword) {
  WriteFile(dir_ / "bbs/DORINFO1.DEF", kDorinfo);
  // With a CR LF after each line this comes to 10 + 3 + 6 + 4 + 3 = 26 bytes, the size expected in
  // the listing.
  const std::string doorSys = CrLf({"JOHN DOE", "1", "2400", "30", "G"});
  WriteFile(dir_ / "bbs/DOOR.SYS", doorSys);
  // Fixed times 100 seconds apart make DOOR.SYS the newer file however quickly the two were
  // written.
  SetModified(dir_ / "bbs/DORINFO1.DEF", 1700000000);
  SetModified(dir_ / "bbs/DOOR.SYS", 1700000100);
  // A later directory of the search is named only when it holds a drop file.
  WriteFile(dir_ / "DOOR32.SYS", CrLf({"0"}));
  SetModified(dir_ / "DOOR32.SYS", 1700000000);
  // Put in the record by hand, as the mask can show only if a password is present after the read;
  // an empty one prints "(none)".
  door_->Password = "SECRET";
  ASSERT_TRUE(CheckInfoFile(report_, *door_));
  ReportFields(report_, *door_);
  const std::string text = report_.Text();
  EXPECT_NE(text.find("node 3, from the configuration file"), std::string::npos) << text;
  EXPECT_NE(text.find("DORINFO1.DEF: found"), std::string::npos) << text;
  // The newer file, marked where it was found, not said again.
  EXPECT_NE(text.find("DOOR.SYS: taken, 26 bytes"), std::string::npos) << text;
  // The chosen file is marked in the list, so neither the "takes" line nor the "reads" line may
  // repeat it.
  EXPECT_EQ(text.find("   takes "), std::string::npos) << text;
  EXPECT_EQ(text.find("reads "), std::string::npos) << text;
  EXPECT_NE(text.find("UserName: \"John Doe\""), std::string::npos) << text;
  EXPECT_NE(text.find("Password: ********"), std::string::npos) << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
  EXPECT_NE(text.find("from the current directory: not searched, though it holds DOOR32.SYS"),
            std::string::npos)
      << text;
}

TEST_F(InfoCheckTest, AShortFileNamesTheMissingLine) {
  struct Case {
    const char* name;
    std::string file;
    const char* problem;
  } const cases[] = {
      {"DORINFO3.DEF", FirstLines(kDorinfo, 11), "has 11 lines but DORINFOn.DEF needs at least 12"},
      {"DOOR.SYS", CrLf({"JOHN DOE", "1", "2400"}), "has 3 lines but DOOR.SYS needs at least 5"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ / "bbs/" + std::string(c.name);
    WriteFile(path, c.file);
    Report report;
    auto door = std::make_unique<doorenv::DoorContext>();
    door->BBSDir = dir_ / "bbs";
    door->ConfiguredNode = 3;
    EXPECT_FALSE(CheckInfoFile(report, *door)) << c.name;
    EXPECT_EQ(ProblemsWith(report, c.problem, "Critical Error"), 1) << report.Text();
    // Without this the first case's DORINFO3.DEF would still be there as a candidate when the
    // DOOR.SYS case runs.
    std::remove(path.c_str());
  }
}

TEST_F(InfoCheckTest, NothingFoundAndLocalSessions) {
  EXPECT_FALSE(CheckInfoFile(report_, *door_));
  EXPECT_EQ(
      ProblemsWith(report_, "no drop file found", "check that the board writes the drop file"), 1);

  // A second Report, because the first already holds the error from the empty search. The door
  // record is reused with only LocalMode switched on, which shows that a local session needs no
  // drop file.
  Report local;
  door_->LocalMode = 1;
  EXPECT_TRUE(CheckInfoFile(local, *door_));
  EXPECT_EQ(local.Errors(), 0);
}

// A link or a special file where the drop file goes is named, with what the
// door does with it; a FIFO does not hold the check.
TEST_F(InfoCheckTest, LinksAndSpecialFilesAsTheDropFile) {
  // Kept outside bbs and under a name the search does not look for, so it is reached only through
  // the links.
  WriteFile(dir_ / "real.sys", CrLf({"JOHN DOE", "1", "2400", "30", "G"}));
  struct Case {
    const char* what;
    // Returns void, as ASSERT_EQ requires of the function it is used in. A failed assertion leaves
    // only this lambda, and the loop goes on.
    std::function<void(const std::string&)> make;
    const char* problem;
    const char* toDo;
  } const cases[] = {
      {"a symbolic link",
       [&](const std::string& p) { ASSERT_EQ(symlink((dir_ / "real.sys").c_str(), p.c_str()), 0); },
       "is a symbolic link to", "make sure only the board can change the link"},
      {"a hard link",
       [&](const std::string& p) { ASSERT_EQ(link((dir_ / "real.sys").c_str(), p.c_str()), 0); },
       "has 2 names (hard links)", "have the board write it under one name"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
       "is a FIFO, not a file", "remove it and let the board write the drop file"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ / "bbs/DOOR.SYS";
    c.make(path);
    Report report;
    auto door = std::make_unique<doorenv::DoorContext>();
    door->BBSDir = dir_ / "bbs";
    door->ConfiguredNode = 3;
    // The result is ignored on purpose: a link can still be read while a FIFO is passed over, and
    // only the reported finding matters here.
    CheckInfoFile(report, *door);
    EXPECT_EQ(ProblemsWith(report, "DOOR.SYS", c.problem, c.toDo), 1) << c.what << "\n"
                                                                      << report.Text();
    // The next case needs the name free, because symlink, link and mkfifo all fail on an existing
    // path. Removing a link leaves real.sys in place.
    std::remove(path.c_str());
  }
}

TEST_F(InfoCheckTest, TheTaskVariableSettlesTheNode) {
  // Overrides the fixture's unset TASK until the test ends. The node must become 5 although the
  // configuration says 3.
  ScopedEnv task("TASK", "5");
  SettleNode(report_, *door_);
  EXPECT_EQ(door_->Node, 5);
}

}  // namespace
}  // namespace lkpcheck
