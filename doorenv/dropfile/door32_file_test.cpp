/*
 * Checks the DOOR32.SYS reader and the place this file takes in the search for drop files. The
 * reader tests build the text from a list of lines, pass it through test::ReadThrough and compare
 * the record. The search test puts files in a temporary directory and sets their modification
 * times to decide which one must be found.
 */
#include <gtest/gtest.h>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// Speed 0 from a remote host becomes 38400, while a local session gets speed 0 and port -1.
// Emulation 2 sets AVATAR and 3 sets RIP, both together with ANSI. The user name is recased, but
// the alias keeps its spelling: "jane doe" becomes "Jane Doe" and "JaneD" stays.
TEST(ReadDoor32Sys, AsCurrentHostsWriteIt) {
  // The cases fill these members by position, so a member moved or inserted here needs the same
  // change in each case.
  struct Case {
    const char* host;
    std::string text;
    std::uint8_t commType;
    std::int32_t handle;
    std::uint32_t bps;
    std::int8_t comPort;
    const char* userName;
    const char* alias;
    std::uint16_t userNumber, security;
    std::int16_t timeLeft, node;
    std::uint8_t ansi, avatar, rip;
  } const cases[] = {
      {"telnet host, CR LF",
       test::CrLf({"2", "5", "115200", "Mystic 1.12 A48", "12", "JOHN SMITH", "DarkStar", "50",
                   "87", "1", "3"}),
       2, 5, 115200, 0, "John Smith", "DarkStar", 12, 50, 87, 3, 1, 0, 0},
      {"LF only, speed 0, lower-case name",
       "2\n7\n0\nSynchronet 3.19\n1\njane doe\nJaneD\n90\n60\n2\n4\n", 2, 7, 38400, 0, "Jane Doe",
       "JaneD", 1, 90, 60, 4, 1, 1, 0},
      {"local session",
       test::CrLf({"0", "0", "0", "ENiGMA 0.0.13", "3", "Sysop", "SYSOP", "255", "1440", "3", "1"}),
       0, 0, 0, -1, "Sysop", "SYSOP", 3, 255, 1440, 1, 1, 0, 1},
      {"ASCII caller, numbers with blanks and decimals, trailing Ctrl-Z",
       "1\r\n  4\r\n 19200.00\r\nHost\r\n 9\r\nBOB\r\nBob\r\n 10\r\n 30.5\r\n0\r\n 2\r\n\x1a", 1, 4,
       19200, 0, "Bob", "Bob", 9, 10, 30, 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto d = test::ReadThrough(ReadDoor32Sys, c.text);
    ASSERT_TRUE(d) << c.host;
    EXPECT_EQ(d->InfoFileKind, kDoor32Sys) << c.host;
    EXPECT_EQ(d->CommType, c.commType) << c.host;
    EXPECT_EQ(d->CommHandle, c.handle) << c.host;
    EXPECT_EQ(d->ModemBPS, c.bps) << c.host;
    EXPECT_EQ(d->ComPort, c.comPort) << c.host;
    EXPECT_EQ(d->UserName, c.userName) << c.host;
    EXPECT_EQ(d->Alias, c.alias) << c.host;
    EXPECT_EQ(d->UserNumber, c.userNumber) << c.host;
    EXPECT_EQ(d->Security, c.security) << c.host;
    EXPECT_EQ(d->TimeLeft, c.timeLeft) << c.host;
    EXPECT_EQ(d->Node, c.node) << c.host;
    EXPECT_EQ(d->ANSI, c.ansi) << c.host;
    EXPECT_EQ(d->AVATAR, c.avatar) << c.host;
    EXPECT_EQ(d->RIP, c.rip) << c.host;
  }
}

TEST(ReadDoor32Sys, WwivWritesTheTimeLeftInSeconds) {
  struct Case {
    const char* host;
    const char* timeLeft;
    std::int16_t minutes;
  } const cases[] = {
      {"WWIV 5.9.0", "2700", 45}, {"wwiv", "59", 0},
      {"WWIV5", "30", 30},  // not WWIV's line: minutes
      {"WWIVNET 1", "30", 30},    {"Mystic 1.12", "2700", 2700},
  };
  for (const auto& c : cases) {
    const auto d = test::ReadThrough(
        ReadDoor32Sys,
        test::CrLf({"0", "0", "38400", c.host, "2", "ALICE", "Alice", "10", c.timeLeft, "1", "2"}));
    ASSERT_TRUE(d) << c.host;
    EXPECT_EQ(d->TimeLeft, c.minutes) << c.host;
  }
}

TEST(ReadDoor32Sys, EveryLineIsRequired) {
  const std::string whole =
      test::CrLf({"2", "5", "38400", "Host", "1", "A B", "ab", "10", "20", "1", "2"});
  // Runs from an empty file up to ten of the eleven lines, and each must make the read fail.
  for (int lines = 0; lines < 11; ++lines) {
    EXPECT_FALSE(test::ReadThrough(ReadDoor32Sys, test::FirstLines(whole, lines))) << lines;
  }
  // Text after the eleventh line does not matter.
  EXPECT_TRUE(test::ReadThrough(ReadDoor32Sys, whole + "extra line\r\n"));
}

TEST(FindInfoFile, Door32SysWinsOnlyWhenAloneOrStrictlyNewer) {
  test::TempDir dir;
  const auto names = InfoFileNames(1);
  const std::string door32 = dir / "door32.sys";  // hosts on Linux write lower case
  const std::string doorSys = dir / "DOOR.SYS";
  // One letter is enough content, because the search goes by name and time and does not need a
  // valid drop file.
  test::WriteFile(door32, "x");
  auto found = FindInfoFile(names, dir.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->index, kDoor32SysIndex);

  test::WriteFile(doorSys, "x");
  // Both times are set by hand, since two files written one after the other could get equal or
  // different stamps.
  test::SetModified(doorSys, 1'000'000'000);
  test::SetModified(door32, 1'000'000'000);
  found = FindInfoFile(names, dir.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->index, kDoorSysIndex) << "equal stamps keep the older format";

  // Ten seconds newer than DOOR.SYS, so DOOR32.SYS must now win.
  test::SetModified(door32, 1'000'000'010);
  found = FindInfoFile(names, dir.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->index, kDoor32SysIndex);
}

}  // namespace
}  // namespace doorenv
