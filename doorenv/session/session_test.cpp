/*
 * Runs the start-up against real files in temporary directories and compares the context it leaves
 * behind. Most tests fill a DoorContext, call PrepareSession and read the fields back. Those that
 * go through StartSession use the global Door() and run in a child process, because the start-up
 * may end the process or change its working directory. The time limit and port tables call their
 * functions directly on plain contexts and need no files.
 */
#include "doorenv/session/session.h"

#include <gtest/gtest.h>

#include "doorenv/config/config_reader.h"
#include "doorenv/config/port_settings.h"
#include "doorenv/session/door_config.h"
#include "doorenv/session/session_test_support.h"
#include "doorenv/session/time_limit.h"
#include "platform/environment.h"
#include "platform/fake_clock.h"

namespace doorenv {
namespace {

using test::CrLf;

// Twelve lines, the fewest the DORINFO reader accepts: the tests that keep only the first 11
// expect a failure. The last line is the 90 minutes that show up in StartTimeLeft, and the names
// come out recased, "JOHN" and "SMITH" as "John Smith".
const std::string kDorinfoText = CrLf(
    {"FILE BBS", "FILE", "SYSOP", "COM1", "2400", "0", "JOHN", "SMITH", "TOWN", "1", "50", "90"});

// A start-up with no variables of the environment in the way and an empty
// current directory.
class StartUp : public ::testing::Test {
 protected:
  // Tests that need several start-ups build their own context instead of reusing door_, since
  // PrepareSession leaves its results in the context.
  StartUp() { door_ = test::KeywordContext(); }
  test::TempDir bbs_, current_;
  // Initialised from current_, so it must stay declared after it. Members are destroyed in reverse
  // order, so here_ goes before the directory it points into.
  test::ScopedChdir here_{current_.path()};
  test::ScopedEnv task_{"TASK", std::nullopt}, ra_{"RA", std::nullopt},
      quick_{"QUICK", std::nullopt}, pcb_{"PCB", std::nullopt}, bbsVar_{"BBS", std::nullopt};
  DoorContext door_;
};

// Each row gives TASK, the configured node, the Node value before the start-up and the node
// expected. A configured -1 means none was set, and a Node already above 0 is then kept, as the
// row with 4 shows. TASK is read as a leading number, so " 12abc" gives 12, and its "0" still
// beats a configured 3.
TEST_F(StartUp, NodeFromTaskThenConfigurationThenOne) {
  const struct {
    std::optional<std::string> task;
    int configured, before, node;
  } cases[] = {
      {"5", 3, 0, 5},
      {" 12abc", -1, 0, 12},
      {std::nullopt, 3, 0, 3},
      {std::nullopt, -1, 0, 1},
      {std::nullopt, -1, 4, 4},
      {"0", 3, 0, 0},
      // past a node number (it would wrap to a negative node): passed over
      {"32768", 3, 0, 3},
      {"70000", -1, 0, 1},
      {"-2", 3, 0, 3},
      {"32767", 3, 0, 32767},
  };
  for (const auto& c : cases) {
    // Replaces the fixture's unset TASK for one round only; the object ends with the loop body, so
    // no value carries over to the next row.
    test::ScopedEnv task("TASK", c.task);
    DoorContext door = test::KeywordContext();
    // A local session needs no door information file, so PrepareSession succeeds in the empty
    // directories and the node alone is under test.
    door.LocalMode = 1;
    door.ConfiguredNode = static_cast<std::int16_t>(c.configured);
    door.Node = static_cast<std::int16_t>(c.before);
    ASSERT_TRUE(PrepareSession(door));
    EXPECT_EQ(door.Node, c.node) << c.task.value_or("unset") << " " << c.configured;
  }
}

// The node is settled before the file is read, so a usable node in the file has the last word: 7
// wins over both TASK's 5 and the configured 3.
TEST_F(StartUp, DoorSysNodeReplacesTheTaskNode) {
  test::ScopedEnv task("TASK", "5");
  std::string doorSys = "COM1:\r\n";
  // With the COM1: line already in place this makes 31 lines, and the node is the fourth. A file
  // of this length is expected to be recognised as kDoorSysPartial.
  for (int i = 2; i <= 31; ++i) doorSys += (i == 4 ? "7" : "1") + std::string("\r\n");
  test::WriteFile(bbs_ / "DOOR.SYS", doorSys);
  door_.BBSDir = bbs_.path();
  door_.ConfiguredNode = 3;
  ASSERT_TRUE(PrepareSession(door_));
  EXPECT_EQ(door_.Node, 7);
  EXPECT_EQ(door_.InfoFileKind, kDoorSysPartial);
}

// The highest node is 32767. A value above it or below 0 in the fourth line must leave the node
// from TASK standing rather than be narrowed into some other number.
TEST_F(StartUp, DoorSysNodePastTheHighestIsPassedOver) {
  test::ScopedEnv task("TASK", "5");
  for (const char* node : {"32768", "99999", "-7"}) {
    std::string doorSys = "COM1:\r\n";
    for (int i = 2; i <= 31; ++i) doorSys += (i == 4 ? node : "1") + std::string("\r\n");
    test::WriteFile(bbs_ / "DOOR.SYS", doorSys);
    DoorContext door = test::KeywordContext();
    door.BBSDir = bbs_.path();
    ASSERT_TRUE(PrepareSession(door));
    EXPECT_EQ(door.Node, 5) << node;  // the node settled before the file
  }
}

// The DORINFO1.DEF in the current directory is there to be ignored: were it read, the kind would
// not be kNoInfoFile and the user would be John Smith. A local caller takes the operator's name,
// and the system name serves as the city.
TEST_F(StartUp, LocalModeReadsNoFile) {
  test::WriteFile(current_ / "DORINFO1.DEF", kDorinfoText);
  const struct {
    bool systemNameLine;
    const char* systemName;
    const char* city;
  } cases[] = {
      {true, "", "Config BBS"}, {false, "Old BBS", "Old BBS"}, {false, "", "Unknown Location"}};
  for (const auto& c : cases) {
    DoorContext door = test::KeywordContext();
    door.LocalMode = 1;
    door.SystemName = c.systemName;
    door.ConfiguredSystemName = "Config BBS";
    // This flag, not the text, decides whether the configured name counts. In the second row
    // "Config BBS" is present but not flagged, so "Old BBS" stays.
    door.ConfiguredSystemNameGiven = c.systemNameLine;
    ASSERT_TRUE(PrepareSession(door));
    EXPECT_EQ(door.InfoFileKind, kNoInfoFile);
    EXPECT_EQ(door.ANSI, 1);
    EXPECT_EQ(door.TimeLeft, 60);
    EXPECT_EQ(door.ModemBPS, 0u);
    EXPECT_EQ(door.City, c.city);
    EXPECT_EQ(door.UserName, "Sysop");  // the operator's name
  }
  // The operator's name follows the same pattern: once flagged as given, the configured name also
  // becomes the local user's name.
  DoorContext door = test::KeywordContext();
  door.LocalMode = 1;
  door.ConfiguredSysopName = "Jane Sysop";
  door.ConfiguredSysopNameGiven = true;
  ASSERT_TRUE(PrepareSession(door));
  EXPECT_EQ(door.UserName, "Jane Sysop");
}

// Fills some fields beforehand to tell apart what the start-up resets and what it keeps.
// ScreenLength and the saved lines go back to their defaults, while a chat colour that is already
// set survives and the unset one gets its default.
TEST_F(StartUp, InformationFileWithDefaultsAround) {
  test::WriteFile(bbs_ / "DORINFO1.DEF", kDorinfoText);
  door_.BBSDir = bbs_.path();
  door_.ANSI = 1;
  door_.ScreenLength = 50;
  door_.SavedLines[7] = "stale\n";
  door_.ChatUserColour = 0x1E;
  door_.MaximumDoorTime = 60;
  ASSERT_TRUE(PrepareSession(door_));
  EXPECT_EQ(door_.InfoFileKind, kDorinfo);
  EXPECT_EQ(door_.InfoFileDir, bbs_.path());
  EXPECT_EQ(door_.UserName, "John Smith");
  EXPECT_EQ(door_.SysopName, "File Sysop");
  EXPECT_EQ(door_.ANSI, 1);           // from the file
  EXPECT_EQ(door_.ScreenLength, 23);  // the default: DORINFO has none
  EXPECT_TRUE(door_.SavedLines[7].Empty());
  EXPECT_EQ(door_.LogFileName, "DOOR.LOG");
  EXPECT_EQ(door_.InactivityTimeout, 200);
  EXPECT_EQ(door_.PagingStart, 1440);
  EXPECT_EQ(door_.ChatUserColour, 0x1E);
  EXPECT_EQ(door_.ChatSysopColour, 0x0C);
  // The file's 90 minutes against a MaximumDoorTime of 60: 90 is remembered, 60 may be used and 30
  // are held back.
  EXPECT_EQ(door_.StartTimeLeft, 90);
  EXPECT_EQ(door_.TimeLeft, 60);
  EXPECT_EQ(door_.TimeHeldBack, 30);
}

// The second and third lines, the two halves of the operator's name, are empty here, so the
// fallback name has to step in.
TEST_F(StartUp, EmptySysopNameBecomesSysop) {
  test::WriteFile(bbs_ / "DORINFO1.DEF",
                  CrLf({"B", "", "", "COM1", "2400", "0", "J", "S", "T", "1", "5", "9"}));
  door_.BBSDir = bbs_.path();
  ASSERT_TRUE(PrepareSession(door_));
  EXPECT_EQ(door_.SysopName, "Sysop");
}

// A kind of kCustomFile set beforehand tells the start-up that the values are already in the
// context, so the DOOR.SYS in the current directory must not be picked up. Port -1 makes the
// session local, which clears the 2400 to 0, and with no minutes supplied it gets 30.
TEST_F(StartUp, CustomFileSessionSearchesNothing) {
  test::WriteFile(current_ / "DOOR.SYS", "COM1:\r\n");
  door_.InfoFileKind = kCustomFile;
  door_.ComPort = -1;
  door_.ModemBPS = 2400;
  door_.ScreenLength = 40;
  ASSERT_TRUE(PrepareSession(door_));
  EXPECT_EQ(door_.InfoFileKind, kCustomFile);
  EXPECT_EQ(door_.TimeLeft, 30);
  EXPECT_EQ(door_.ModemBPS, 0u);
  EXPECT_EQ(door_.ScreenLength, 40);  // the custom file's values are kept
}

// Covers both ways to fail: nothing to find, and a file cut short by one line. The kind must be
// kNoInfoFile after either, so a half-read file does not pass for a good one.
TEST_F(StartUp, NoFileOrARequiredLineMissingFails) {
  EXPECT_FALSE(PrepareSession(door_));
  EXPECT_EQ(door_.InfoFileKind, kNoInfoFile);
  test::WriteFile(bbs_ / "DORINFO1.DEF", test::FirstLines(kDorinfoText, 11));
  door_.BBSDir = bbs_.path();
  EXPECT_FALSE(PrepareSession(door_));
  EXPECT_EQ(door_.InfoFileKind, kNoInfoFile);
}

TEST_F(StartUp, CriticalErrorExitsWithStatusZeroAndItsText) {
  test::WriteFile(bbs_ / "DORINFO1.DEF", test::FirstLines(kDorinfoText, 11));
  const std::string bbsDir = bbs_.path();
  // Resets the global context first, because StartSession works on Door() and returns at once if a
  // session has already started there.
  const auto start = [&] {
    test::ResetSession();
    Door().BBSDir = bbsDir;
    StartSession();
  };
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(0), "");
  // EXPECT_EXIT matches standard error only, so a second run captures standard output to check the
  // message itself.
  const auto child = test::RunInChild([&] {
    start();
    std::fputs("returned\n", stdout);  // must not be reached
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.output,
            "Critical Error [DoorEnv]: Unable to read door information (drop) file.\n\n");
}

// The configuration has to win over the file where both speak: the operator is Jane Sysop, not
// File Sysop, and the port is 3. UserName, which the configuration does not set, still comes from
// the file. The speed rises to the locked 57600 while StartModemBPS keeps the file's 2400.
TEST_F(StartUp, ConfigurationOverridesTheFileAfterStartUp) {
  test::WriteFile(bbs_ / "DORINFO1.DEF", kDorinfoText);
  test::MakeDir(bbs_ / "doors");
  test::WriteFile(bbs_ / "lkp.cfg",
                  CrLf({"BBSDir " + bbs_.path(), "SysopName Jane Sysop", "SystemName Config BBS",
                        "InactivityTimeout 120", "PageDuration 0", "LockedBPS 57600",
                        "SerialPort 3", "DoorDir " + bbs_.path() + "/doors"}));
  const std::string cfg = bbs_ / "lkp.cfg";
  // The start-up changes into DoorDir, so it runs in a child and this process stays where it is.
  // StartDir must still name the directory the child began in.
  const auto child = test::RunInChild([&] {
    test::ResetSession();
    // The hook and the file name must be in place before StartSession, which looks for the hook on
    // its first entry.
    Door().ConfigReader = ReadDoorConfig;
    Door().ConfigFileName = cfg;
    StartSession();
    const DoorContext& d = Door();
    std::printf("%s|%s|%s|%d|%u|%u|%u|%d|%s|%s\n", d.SysopName.CStr(), d.SystemName.CStr(),
                d.UserName.CStr(), d.InactivityTimeout, unsigned(d.PageDuration), d.ModemBPS,
                d.StartModemBPS, int(d.ComPort), platform::CurrentDirectory().c_str(),
                d.StartDir.c_str());
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.output, "Jane Sysop|Config BBS|John Smith|120|0|57600|2400|3|" + bbs_.path() +
                              "/doors|" + current_.path() + "\n");
}

// The paging hours follow the weekday of the session's clock and are kept as minutes since
// midnight: Thursday's 08:00 to 17:30 gives 480 to 1050, Friday's 09:15 to 10:00 gives 555 to 600.
// Saturday has no line and stays at the default 1440 for both.
TEST_F(StartUp, TheSessionsClockGivesTheWeekdayAndTheStart) {
  test::WriteFile(bbs_ / "DORINFO1.DEF", kDorinfoText);
  test::WriteFile(bbs_ / "lkp.cfg",
                  CrLf({"BBSDir " + bbs_.path(), "ThursdayPagingHours 08:00 17:30",
                        "FridayPagingHours 09:15 10:00"}));
  const std::string cfg = bbs_ / "lkp.cfg";
  const struct {
    int day;  // of March 1996: the 14th a Thursday
    const char* paging;
  } cases[] = {{14, "480-1050"}, {15, "555-600"}, {16, "1440-1440"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    const auto child = test::RunInChild([&] {
      test::ResetSession();
      platform::FakeClock clock;
      clock.SetLocal(1996, 3, c.day, 23, 59, 0);
      clock.SetMonotonic(5000);
      // Set after ResetSession, which would otherwise overwrite the pointer. The clock lives on
      // this lambda's stack, so it must be used only within it.
      Door().SessionClock = &clock;
      Door().ConfigReader = ReadDoorConfig;
      Door().ConfigFileName = cfg;
      StartSession();
      std::printf("%u-%u %.1f\n", unsigned(Door().PagingStart), unsigned(Door().PagingEnd),
                  Door().SessionStart);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, std::string(c.paging) + " 5000.0\n");
  }
}

// The edges of the limit: equal to the time left it holds nothing back, 0 means no limit, 1440 is
// the highest that counts (1500 leaves 1440 and 60 held back), and 1441 is ignored.
TEST(MaximumDoorTime, CutsTimeLeftAndHoldsTheRestBack) {
  const struct {
    int limit, timeLeft, left, heldBack;
  } cases[] = {
      {45, 60, 45, 15},      {45, 45, 45, 0},        {45, 30, 30, 0}, {0, 60, 60, 0},
      {1441, 2000, 2000, 0}, {1440, 1500, 1440, 60}, {1, 10, 1, 9},
  };
  for (const auto& c : cases) {
    DoorContext door;
    door.MaximumDoorTime = static_cast<std::uint16_t>(c.limit);
    door.TimeLeft = static_cast<std::int16_t>(c.timeLeft);
    ApplyMaximumDoorTime(door);
    EXPECT_EQ(door.StartTimeLeft, c.timeLeft) << c.limit;
    EXPECT_EQ(door.TimeLeft, c.left) << c.limit;
    EXPECT_EQ(door.TimeHeldBack, c.heldBack) << c.limit;
  }
}

// A locked speed of 1 and a serial port of 255 mean "not set". Port 0 is a real choice, so the
// last row moves from port 2 to 0. With a speed of 0 the session is local, and neither setting
// touches it.
TEST(PortSettings, LockedSpeedAndPortOnlyForARemoteSession) {
  const struct {
    std::uint32_t bps, locked;
    int serialPort, comPort;
    std::uint32_t bpsAfter;
    int comPortAfter;
  } cases[] = {
      {2400, 1, 255, 1, 2400, 1}, {2400, 57600, 255, 1, 57600, 1},  {2400, 1, 3, 1, 2400, 3},
      {0, 57600, 3, -1, 0, -1},   {14400, 115200, 0, 2, 115200, 0},
  };
  for (const auto& c : cases) {
    DoorContext door;
    door.ModemBPS = c.bps;
    door.LockedBPS = c.locked;
    door.SerialPort = static_cast<std::uint8_t>(c.serialPort);
    door.ComPort = static_cast<std::int8_t>(c.comPort);
    ApplyPortSettings(door);
    EXPECT_EQ(door.StartModemBPS, c.bps);
    EXPECT_EQ(door.ModemBPS, c.bpsAfter);
    EXPECT_EQ(door.ComPort, c.comPortAfter);
  }
}

// An interrupt of 0 selects the port's standard one, and so does 16, while 5 is taken as given.
// Port 4 has no standard address and yields 0.
TEST(PortSettings, ZeroMeansTheStandardValue) {
  const struct {
    int port;
    std::uint16_t address;
    std::uint8_t irqGiven, irq;
  } cases[] = {{0, 0x3F8, 0, 4}, {1, 0x2F8, 0, 3}, {2, 0x3E8, 16, 4},
               {3, 0x2E8, 0, 3}, {4, 0, 0, 3},     {1, 0x2F8, 5, 5}};
  for (const auto& c : cases) {
    DoorContext door;
    door.ComPort = static_cast<std::int8_t>(c.port);
    door.PortIRQ = c.irqGiven;
    const auto s = ResolveSerialSettings(door);
    EXPECT_EQ(s.address, c.address) << c.port;
    EXPECT_EQ(s.irq, c.irq) << c.port;
    EXPECT_EQ(s.receiveBuffer, 256);
    EXPECT_EQ(s.transmitBuffer, 1024);
  }
  // An address that is given is used even for a port number without a standard one.
  DoorContext door;
  door.PortAddress = 0x2A0;
  door.ComPort = 5;
  EXPECT_EQ(ResolveSerialSettings(door).address, 0x2A0);
}

// Takes the custom-file route from the configuration file onwards. The file gives port 0 and 2400,
// yet the session must come out local with a speed of 0 and 30 minutes.
TEST(CustomFileSession, StartUpGivesThirtyMinutesAndALocalSessionWithoutAPort) {
  test::TempDir bbs, current;
  test::ScopedChdir here{current.path()};
  // No fixture here, so the variables that could lead to another door information file are cleared
  // by hand.
  test::ScopedEnv ra{"RA", std::nullopt}, quick{"QUICK", std::nullopt}, pcb{"PCB", std::nullopt},
      bbsVar{"BBS", std::nullopt};
  test::WriteFile(bbs / "MYBBS.INF", "0\r\n2400\r\n");
  test::WriteFile(bbs / "door.cfg", "BBSDir " + bbs.path() +
                                        "\r\nCustomFileName MYBBS.INF\r\nCustomFileLine "
                                        "ComPort\r\nCustomFileLine ModemBPS\r\n");
  test::WriteFile(current / "DOOR.SYS", "COM1:\r\n");  // not looked at
  DoorContext d = test::KeywordContext();
  d.ConfigFileName = bbs / "door.cfg";
  ConfigReaderState state;
  // Must come before PrepareSession, which relies on the custom-file settings already being in the
  // context.
  ReadConfigFile(d, state);
  ASSERT_TRUE(PrepareSession(d));
  EXPECT_EQ(d.InfoFileKind, kCustomFile);
  EXPECT_EQ(d.TimeLeft, 30);
  EXPECT_EQ(d.ModemBPS, 0u);
  EXPECT_EQ(d.ANSI, 1);
}

}  // namespace
}  // namespace doorenv
