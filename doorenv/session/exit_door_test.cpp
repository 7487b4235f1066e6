/*
 * Checks the session's end against real files in temporary directories: the time settled, the file
 * written back, the line dropped, and the exit status kept. Most tests call FinishSession
 * directly, so that the record can be inspected afterwards; those that end the process run in a
 * child. The record is shared by the whole process, so the fixture resets it before and after each
 * test. Start then repeats the start-up steps by hand but opens no connection.
 */
#include "doorenv/session/exit_door.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "doorenv/config/port_settings.h"
#include "doorenv/dropfile/exit_test_support.h"
#include "doorenv/session/session.h"
#include "doorenv/session/session_test_support.h"
#include "platform/environment.h"
#include "platform/fake_clock.h"

namespace doorenv {
namespace {

using test::CrLf;
using test::DoorSys;

// Globals, because ExitServices takes a plain function pointer, which cannot carry a test's own
// state.
int dropped = 0;
int droppedFd = -1;
void FakeDrop(int fd, const platform::Clock&) {
  ++dropped;
  droppedFd = fd;
}
const ExitServices kFakeLine{.dropCarrier = FakeDrop, .write = {}};

// The process's session record on a fake clock, started from a board
// directory; the caller's connection goes nowhere.
class SessionEnd : public ::testing::Test {
 protected:
  SessionEnd() {
    Reset();
    dropped = 0;
    droppedFd = -1;
  }
  // Table tests call this for each case as well: FinishSession leaves Exiting set, and with it
  // still set the next case would return at once.
  void Reset() {
    test::ResetSession();
    Door().InputFd = Door().OutputFd = nowhere_;
    Door().SessionClock = &clock_;
  }
  // The record outlives the fixture, but clock_ and the descriptor do not, so it is reset before
  // they go.
  ~SessionEnd() override {
    test::ResetSession();
    ::close(nowhere_);
  }
  // The start-up as far as the connection: the files in the board
  // directory read, the port settings applied.
  DoorContext& Start() {
    DoorContext& door = Door();
    FillKeywordSlots(door);
    door.BBSDir = board_.path();
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(PrepareSession(door));
    ApplyPortSettings(door);
    door.SessionStarted = true;
    return door;
  }
  std::string BoardFile(const char* name) const { return board_ / name; }

  int nowhere_ = ::open("/dev/null", O_RDWR);
  platform::FakeClock clock_;
  test::TempDir board_, current_;
  test::ScopedChdir here_{current_.path()};
  // A TASK value from the machine running the tests would otherwise decide the node in SettleNode.
  test::ScopedEnv task_{"TASK", std::nullopt};
};

// TimeUsedToday becomes used before + 60 at start - TimeLeft - 2 minutes in the door. Ten added
// gives 30 + 60 - 68 - 2 = 20, ten taken gives 40, and 5 + 60 - 78 - 2 = -15 is held at 0. With a
// maximum of 20, the 40 withheld minutes come back first: 18 + 40 = 58.
TEST_F(SessionEnd, TimeIsSettledBeforeTheWriteBack) {
  const struct {
    const char* what;
    int maximum;      // MaximumDoorTime
    int leftAtExit;   // TimeLeft as the session left it (cut by the maximum)
    int usedBefore;   // TimeUsedToday from the record
    int leftWritten;  // after the withheld time came back
    int usedWritten;
  } cases[] = {
      // 60 minutes at start, two minutes in the door.
      {"no change", 0, 58, 30, 58, 30},          {"withheld time given back", 20, 18, 30, 58, 30},
      {"operator added 10", 0, 68, 30, 68, 20},  {"operator took 10", 0, 48, 30, 48, 40},
      {"more added than used", 0, 78, 5, 78, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
    test::WriteFile(BoardFile("EXITINFO.BBS"),
                    test::Record(476).U16(387, static_cast<unsigned>(c.usedBefore)).bytes());
    // Set before Start, because FinishStartUp applies the maximum during PrepareSession.
    Door().MaximumDoorTime = static_cast<std::uint16_t>(c.maximum);
    DoorContext& door = Start();
    ASSERT_EQ(door.InfoFileKind, kExitInfoBasic);
    // 125 seconds count as two whole minutes.
    clock_.Advance(125);
    door.TimeLeft = static_cast<std::int16_t>(c.leftAtExit);
    FinishSession(door, false, kFakeLine);
    EXPECT_EQ(door.TimeLeft, c.leftWritten);
    EXPECT_EQ(door.TimeUsedToday, c.usedWritten);
    const std::string written = test::ReadFile(BoardFile("EXITINFO.BBS"));
    EXPECT_EQ(written.substr(387, 2), test::Record(2).U16(0, c.usedWritten).bytes());
    EXPECT_EQ(written.substr(435, 2), test::Record(2).U16(0, c.leftWritten).bytes());
  }
}

// The locked speed replaces ModemBPS for the session only. FinishSession puts StartModemBPS back
// before it rewrites the file, so 38400 is written and not 115200.
TEST_F(SessionEnd, TextFileRewrittenWithTheSpeedAsTheConnectionOpened) {
  test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
  Door().LockedBPS = 115200;
  DoorContext& door = Start();
  ASSERT_EQ(door.ModemBPS, 115200u);
  door.TimeLeft = 41;
  FinishSession(door, false, kFakeLine);
  const std::string written = test::ReadFile(BoardFile("DOOR.SYS"));
  EXPECT_EQ(test::FirstLines(written, 5), CrLf({"COM2:", "38400", "8", "1", "38400"}));
  // The time left is written in seconds and then in minutes: 41 * 60 = 2460.
  EXPECT_NE(written.find("\r\n2460\r\n41\r\n"), std::string::npos) << written;
  EXPECT_EQ(test::LineCount(written), 31);
  for (const auto& slot : door.SavedLines) EXPECT_TRUE(slot.Empty());
  EXPECT_FALSE(door.SessionStarted);
}

TEST_F(SessionEnd, ExitInfoTakesOverFromTheTextFile) {
  test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
  // A record that names another caller would be left unread, so this one has to agree with the
  // drop file.
  const test::Record board = test::Record(2363).Str(241, "JOHN SMITH");
  test::WriteFile(BoardFile("EXITINFO.BBS"), board.bytes());
  DoorContext& door = Start();
  ASSERT_EQ(door.InfoFileKind, kExitInfoLarge);
  door.TimeLeft = 12;
  FinishSession(door, false, kFakeLine);
  // Once the record has taken over, the text file must stay byte for byte as the board wrote it.
  EXPECT_EQ(test::ReadFile(BoardFile("DOOR.SYS")), DoorSys());
  const std::string written = test::ReadFile(BoardFile("EXITINFO.BBS"));
  ASSERT_EQ(written.size(), board.bytes().size());
  EXPECT_EQ(written.substr(1293, 2), test::Record(2).U16(0, 12).bytes());
  EXPECT_EQ(written.substr(241, 11), board.bytes().substr(241, 11));
  EXPECT_EQ(written.substr(2277), board.bytes().substr(2277));  // carried to the end
}

TEST_F(SessionEnd, StartDirectoryIsBackBeforeAFileIsWritten) {
  // The file was found in the current directory as ".\", then DoorDir moved
  // the process elsewhere.
  test::WriteFile(current_ / "DOOR.SYS", DoorSys());
  // Start is not used here: it sets BBSDir, and the file would then not be looked for in the
  // current directory.
  DoorContext& door = Door();
  FillKeywordSlots(door);
  ASSERT_TRUE(PrepareSession(door));
  ApplyPortSettings(door);
  door.SessionStarted = true;
  ASSERT_EQ(door.InfoFileDir, ".\\");
  // Recorded before the move, as RestoreStartDir has nothing else to return to.
  door.StartDir = platform::CurrentDirectory();
  test::TempDir doorDir;
  ASSERT_TRUE(platform::ChangeDirectory(doorDir.path()));
  door.TimeLeft = 7;
  FinishSession(door, false, kFakeLine);
  EXPECT_EQ(platform::CurrentDirectory(), current_.path());
  EXPECT_TRUE(door.StartDir.empty());
  EXPECT_NE(test::ReadFile(current_ / "DOOR.SYS"), DoorSys());
  // A write-back made before the directory was restored would have resolved ".\" to this
  // directory.
  EXPECT_TRUE(test::Entries(doorDir.path()).empty());
}

TEST_F(SessionEnd, LineDroppedOnlyForAHangUpOfARemoteCaller) {
  const struct {
    const char* comLine;
    bool hangUp;
    int drops;
  } cases[] = {
      {"COM2:", false, 0},
      {"COM2:", true, 1},
      {"COM0:", true, 0},  // a local session has no line
      {"COM0:", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.comLine) + (c.hangUp ? " hang-up" : ""));
    Reset();
    // Reset leaves the drop counter alone, so each case clears it here.
    dropped = 0;
    std::string text = DoorSys();
    // Both port names have five characters, so the rest of the file keeps its place.
    text.replace(0, 5, c.comLine);
    test::WriteFile(BoardFile("DOOR.SYS"), text);
    DoorContext& door = Start();
    FinishSession(door, c.hangUp, kFakeLine);
    EXPECT_EQ(dropped, c.drops);
    if (c.drops) {
      // The drop comes before CloseConnection, while the record still holds the caller's
      // descriptor.
      EXPECT_EQ(droppedFd, nowhere_);
    }
  }
}

TEST_F(SessionEnd, RunsOnce) {
  test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
  DoorContext& door = Start();
  FinishSession(door, true, kFakeLine);
  test::WriteFile(BoardFile("DOOR.SYS"), "changed by the board");
  // Set again so that Exiting alone has to stop the second call.
  door.SessionStarted = true;
  FinishSession(door, true, kFakeLine);
  EXPECT_EQ(test::ReadFile(BoardFile("DOOR.SYS")), "changed by the board");
  EXPECT_EQ(dropped, 1);
}

// In a child: the session started from the board directory and the hook
// registered.
void StartInChild(const std::string& board) {
  DoorContext& door = Door();
  // Standard input and output, so that RunInChild can collect what the caller would see.
  door.InputFd = 0;
  door.OutputFd = 1;
  FillKeywordSlots(door);
  door.BBSDir = board;
  // Leaves without running exit handlers, with a status none of the tests expects.
  if (!PrepareSession(door)) std::_Exit(99);
  ApplyPortSettings(door);
  door.SessionStarted = true;
  RegisterAtExitHook(door);
  RegisterAtExitHook(door);  // once only, however often asked
}

TEST_F(SessionEnd, ExitDoorEndsWithTheErrorlevelAndWritesBackOnce) {
  test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
  const auto child = test::RunInChild([&] {
    StartInChild(board_.path());
    Door().TimeLeft = 9;
    // Runs before the hook (handlers run in reverse order): a second
    // write-back by the hook would replace this text.
    std::atexit([] { test::WriteFile(Door().BBSDir.Str() + "/DOOR.SYS", "after"); });
    // SessionStarted is already set, so the StartSession call inside returns at once and no second
    // start-up runs. FinishSession then clears the flag, which is why the hook does nothing later.
    ExitDoor(3, false);
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 3);
  EXPECT_EQ(test::ReadFile(BoardFile("DOOR.SYS")), "after");
  EXPECT_EQ(child.output, "\x1b[0m");
}

TEST_F(SessionEnd, AnyOtherExitStillWritesBackAndKeepsItsStatus) {
  test::WriteFile(BoardFile("DOOR.SYS"), DoorSys());
  const auto child = test::RunInChild([&] {
    StartInChild(board_.path());
    Door().TimeLeft = 9;
    // No ExitDoor here: the hook finds SessionStarted still set and finishes the session during
    // exit.
    std::exit(7);
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 7);
  const std::string written = test::ReadFile(BoardFile("DOOR.SYS"));
  // Nine minutes left, written as 9 * 60 = 540 seconds and as minutes.
  EXPECT_NE(written.find("\r\n540\r\n9\r\n"), std::string::npos) << written;
  EXPECT_EQ(test::LineCount(written), 31);
}

TEST_F(SessionEnd, NothingWrittenWhenTheStartUpFailed) {
  // The critical start-up error exits before the hook is registered.
  test::WriteFile(BoardFile("DOOR.SYS"), CrLf({"COM2:", "38400"}));
  const auto child = test::RunInChild([&] {
    Door().BBSDir = board_.path();
    // StartSession sets SessionStarted before the file is read, so a hook registered too early
    // would find a started session and try a write-back.
    StartSession();
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(test::ReadFile(BoardFile("DOOR.SYS")), CrLf({"COM2:", "38400"}));
}

}  // namespace
}  // namespace doorenv
