/*
 * Builds small Synchronet, WWIV and ENiGMA directories in a temporary directory and compares what
 * CheckHost reports about them with the expected text and problem counts. The fixture makes that
 * directory current, because LKHOST.CFG is looked for there. A test writes its host's files and
 * LKHOST.CFG first, then calls Run, which fills the shared report and returns its text. Problems
 * are counted apart from errors, so a test can expect a finding that does not stop the door.
 */
#include "lkpcheck/host_check.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::MakeDir;
using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

class HostCheckTest : public ::testing::Test {
 protected:
  // Lays out a two-node board with a single node record, so one run covers both a decoded node and
  // a node without a record. The record's length is given as 9 because the literal holds NUL
  // bytes, where a plain C string would end.
  void Synchronet() {
    for (const char* d : {"ctrl", "data", "data/user"}) MakeDir(dir_ / d);
    WriteFile(dir_ / "ctrl/main.ini", "name=Sync\n[node_dir]\n1=../node1/\n2=../node2/\n");
    // Node 1 in use by user 1 with paging off; node 2's record is missing.
    WriteFile(dir_ / "ctrl/node.dab",
              std::string("\x03\x00\x00\x01\x00\xFF\xFF\x10\x00", 9) + std::string(6, '\0'));
    // The name is padded to 25 characters (3 + 22) before the line end. It is the first entry, and
    // the test expects it as the name of user 1.
    WriteFile(dir_ / "data/user/name.dat", std::string("Sam") + std::string(22, '\3') + "\r\n");
    WriteFile(dir_ / "LKHOST.CFG", "Synchronet\n" + (dir_ / "ctrl") + "\n");
  }
  std::string Run() {
    CheckHost(report_, door_);
    return report_.Text();
  }
  // The order matters: here_ is built from dir_, and members are destroyed in reverse, so the old
  // working directory is restored before the temporary one goes.
  TempDir dir_;
  ScopedChdir here_{dir_.path()};
  Report report_;
  doorenv::DoorContext door_;
};

TEST_F(HostCheckTest, NoLkhostCfg) {
  EXPECT_FALSE(UsesHost());
}

TEST_F(HostCheckTest, SynchronetRecordsDecodedAndPagesWhere) {
  Synchronet();
  EXPECT_TRUE(UsesHost());
  const std::string text = Run();
  EXPECT_NE(text.find("node count: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("node 1: status INUSE, user 1 \"Sam\", action 0 \"at main menu\", flags "
                      "POFF, telnet"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("a page is refused: \"Don't bug Sam.\""), std::string::npos) << text;
  EXPECT_NE(text.find("node 2: no record yet"), std::string::npos) << text;
  // The missing message directory and the short node.dab count as problems below, yet neither may
  // be an error.
  EXPECT_EQ(report_.Errors(), 0);
  EXPECT_EQ(ProblemsWith(report_, "node message directory", "msgs", "create it"), 1) << text;
  EXPECT_EQ(ProblemsWith(report_, "node.dab holds 1 records for 2 nodes"), 1) << text;
}

TEST_F(HostCheckTest, ProblemsThatStopTheDoor) {
  struct Case {
    std::string file;
    const char* problem;
  } const cases[] = {
      {"PCBoard\n/x\n", "must name the host"},
      {"Synchronet\n" + dir_.path() + "\n", "no readable main.ini"},
      {"WWIV\n" + dir_.path() + "\n", "no readable WWIV config.json"},
      {"ENiGMA\n" + dir_.path() + "\n", "no nodes.txt of ENiGMA's Lookabout module"},
  };
  // A fresh Report for each case keeps the counts at one; LKHOST.CFG is simply overwritten.
  for (const auto& c : cases) {
    WriteFile(dir_ / "LKHOST.CFG", c.file);
    Report report;
    CheckHost(report, door_);
    EXPECT_EQ(report.Errors(), 1) << c.file;
    EXPECT_EQ(ProblemsWith(report, c.problem, "errorlevel 1"), 1) << report.Text();
  }
}

TEST_F(HostCheckTest, WwivInstancesAndScratchDirectories) {
  MakeDir(dir_ / "data");
  MakeDir(dir_ / "e");
  MakeDir(dir_ / "e/1");
  MakeDir(dir_ / "e/1/scratch");
  WriteFile(dir_ / "config.json", R"({"config": {"systemname": "W", "datadir": "data"}})");
  std::string instances(300, '\0');
  // A record takes 100 bytes and slot 0 stays blank, so instance 1 starts at 100 and instance 2 at
  // 200. Instance 2 is left all zero, hence the refusal "There is no user on instance 2."
  instances[100 + 2] = 1;  // instance 1: user 1, ONLINE, main menu
  instances[100 + 4] = 1;
  instances[100 + 6] = 3;
  WriteFile(dir_ / "data/instance.dat", instances);
  WriteFile(dir_ / "LKHOST.CFG", "wwiv\n" + dir_.path() + "\n");
  const std::string text = Run();
  EXPECT_NE(text.find("instance 1: user 1 \"\", flags ONLINE, location 3 \"Main Menu\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("a page is refused: \"There is no user on instance 2.\""), std::string::npos)
      << text;
  EXPECT_EQ(ProblemsWith(report_, "instance 2", "scratch directory", "not found"), 1) << text;
  EXPECT_EQ(ProblemsWith(report_, "user.lst not found"), 1) << text;
}

TEST_F(HostCheckTest, EnigmaNodesFromTheModulesFile) {
  MakeDir(dir_ / "pages");
  MakeDir(dir_ / "pages/undelivered");
  WriteFile(dir_ / "pages/undelivered/1798200000-2-0.page", "");
  WriteFile(dir_ / "nodes.txt",
            "LOOKABOUT-ENIGMA 1\nboard\tEnig\nnodes\t3\n"
            "node\t1\t1\t0\t1\t7\tSam\tSam Sysop\tHere\tMain Menu\n"
            "node\t2\t1\t1\t1\t1\tAlice\t\t\tLookabout\nend\n");
  WriteFile(dir_ / "LKHOST.CFG", "ENiGMA\n" + dir_.path() + "\n");
  // The door sits on node 2, the node Alice's row describes, so a page there is refused as one to
  // the caller's own node.
  door_.Node = 2;
  const std::string text = Run();
  EXPECT_NE(text.find("node 1: logged on, not available, user \"Sam\", real name \"Sam Sysop\", "
                      "location \"Here\", activity \"Main Menu\", 7 minutes on"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("a page is refused: \"You cannot page your own node.\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("0 pages waiting"), std::string::npos) << text;
  EXPECT_NE(text.find("1 pages the module could not deliver"), std::string::npos) << text;
  EXPECT_EQ(report_.Problems().size(), 0u) << text;
}

TEST_F(HostCheckTest, EnigmaModuleNotRunning) {
  WriteFile(dir_ / "nodes.txt", "LOOKABOUT-ENIGMA 1\nboard\tEnig\nnodes\t3\nend\n");
  // Sets both file times 600 seconds back, which the check must take as a module that stopped
  // refreshing. This has to follow WriteFile, since writing sets a new time.
  const struct utimbuf old = {std::time(nullptr) - 600, std::time(nullptr) - 600};
  ASSERT_EQ(::utime((dir_ / "nodes.txt").c_str(), &old), 0);
  WriteFile(dir_ / "LKHOST.CFG", "enigma\n" + dir_.path() + "\n");
  const std::string text = Run();
  EXPECT_EQ(ProblemsWith(report_, "has not refreshed nodes.txt", "mods folder", "restart"), 1)
      << text;
  EXPECT_EQ(ProblemsWith(report_, "pages directory", "not found"), 1) << text;
  EXPECT_EQ(report_.Errors(), 0);
}

}  // namespace
}  // namespace lkpcheck
