#include "doorenv/session/connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

#include "doorenv/config/port_settings.h"
#include "doorenv/session/exit_door.h"
#include "doorenv/session/session.h"
#include "doorenv/session/session_test_support.h"
#include "doorenv/session/session_watch.h"
#include "platform/environment.h"
#include "platform/fake_clock.h"

namespace doorenv {
namespace {

using test::DoorSys;

struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) std::abort();
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void CloseWriter() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  std::string Drain() const {
    std::string out;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
    return out;
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  int fds[2];
};

// The signal handlers the connection installs, put back as they were so
// the test process keeps its own.
class ScopedSignals {
 public:
  ScopedSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      sigaction(kSignals[i], nullptr, &saved_[i]);
  }
  ~ScopedSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGPIPE, SIGSEGV, SIGBUS,
                                     SIGFPE, SIGILL,  SIGABRT, SIGQUIT, SIGINT};
  struct sigaction saved_[std::size(kSignals)]{};
};

// A child that hangs is killed by the alarm and fails its test.
constexpr unsigned kChildSeconds = 10;

// A record with its connection open on pipes and a fake clock: 60 minutes,
// the default inactivity limit.
class Connection : public ::testing::Test {
 protected:
  Connection() {
    door_.SessionClock = &clock_;
    door_.SessionStart = clock_.MonotonicSeconds();
    door_.InputFd = input_.reader();
    door_.OutputFd = output_.writer();
    door_.TimeLeft = 60;
    OpenConnection(door_);
  }
  ~Connection() override { CloseConnection(door_); }

  ScopedSignals signals_;
  platform::FakeClock clock_;
  Pipe input_, output_;
  DoorContext door_;
};

TEST_F(Connection, WithoutWaitingNothingWhenNoKeyIsThere) {
  clock_.Advance(150);
  EXPECT_EQ(NextKey(door_, false), std::nullopt);
  EXPECT_EQ(door_.TimeLeft, 58) << "the time counts down while the door looks";
}

TEST_F(Connection, AKeyRestartsTheInactivityCount) {
  clock_.Advance(150);
  ASSERT_EQ(::write(input_.writer(), "x\r", 2), 2);
  EXPECT_EQ(NextKey(door_, false), 'x');
  EXPECT_EQ(NextKey(door_, true), '\r');
  clock_.Advance(199);  // 349 s in the door, 199 since the key
  EXPECT_EQ(WatchVerdict(door_, InputState::kOpen), std::nullopt);
  clock_.Advance(1);
  EXPECT_EQ(WatchVerdict(door_, InputState::kOpen), kInactivity);
}

TEST_F(Connection, AWaitDoesTheIdleWorkBetweenLooksAndKeepsTheKeys) {
  // The work types the keys itself: they are read after it, none lost.
  int calls = 0;
  const std::function<void()> idle = [&] {
    if (++calls == 3) {
      ASSERT_EQ(::write(input_.writer(), "ab", 2), 2);
    }
  };
  EXPECT_EQ(NextKey(door_, true, idle), 'a');
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(NextKey(door_, true, idle), 'b');
  EXPECT_EQ(calls, 3) << "a key in hand is not waited for";
  EXPECT_EQ(NextKey(door_, false, idle), std::nullopt);
  EXPECT_EQ(calls, 3) << "a look without waiting does no idle work";
}

TEST_F(Connection, SendsLineFeedsAsCrLfAndDoublesIacOnTelnet) {
  Send(door_, "a\nb\xff");
  EXPECT_EQ(output_.Drain(), "a\r\nb\xff");
  door_.TelnetOutput = true;
  Send(door_, "\xff\n");
  EXPECT_EQ(output_.Drain(), "\xff\xff\r\n");
}

TEST_F(Connection, AtTheSessionsEndALostLineEndsNothing) {
  door_.Exiting = true;
  input_.CloseWriter();
  ::close(output_.fds[0]);
  output_.fds[0] = -1;
  const auto child = test::RunInChild([&] {
    ::alarm(kChildSeconds);
    const bool noKey = !NextKey(door_, true).has_value();
    Send(door_, "gone");  // fails: SIGPIPE is ignored once the connection is open
    std::_Exit(noKey ? 0 : 97);
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);
}

// In a child: the process's session started from the board directory on
// the fake clock, its connection open on the pipes.
void StartOnClock(const std::string& board, const platform::Clock& clock, int input, int output) {
  DoorContext& door = Door();
  door.SessionClock = &clock;
  door.InputFd = input;
  door.OutputFd = output;
  FillKeywordSlots(door);
  door.BBSDir = board;
  if (!PrepareSession(door)) std::_Exit(99);
  ApplyPortSettings(door);
  door.SessionStarted = true;
  OpenConnection(door);
  RegisterAtExitHook(door);
}

class SessionWatch : public ::testing::Test {
 protected:
  SessionWatch() { test::ResetSession(); }
  ~SessionWatch() override { test::ResetSession(); }
  std::string DoorSysFile() const { return board_ / "DOOR.SYS"; }

  test::TempDir board_;
  test::ScopedEnv task_{"TASK", std::nullopt};
};

TEST_F(SessionWatch, EndsTheSessionWithItsErrorlevelAndWritesTheTimeBack) {
  const struct {
    const char* what;
    std::function<void(platform::FakeClock&, Pipe&)> happen;
    int status;
    const char* secondsAndMinutes;  // DOOR.SYS lines 18 and 19 as written back
  } cases[] = {
      {"time used up", [](platform::FakeClock& c, Pipe&) { c.Advance(3600); }, 3, "0\r\n0"},
      {"inactivity", [](platform::FakeClock& c, Pipe&) { c.Advance(200); }, 4, "3420\r\n57"},
      {"end of input",
       [](platform::FakeClock& c, Pipe& in) {
         c.Advance(61);
         in.CloseWriter();
       },
       1, "3540\r\n59"},
      {"SIGHUP", [](platform::FakeClock&, Pipe&) { std::raise(SIGHUP); }, 1, "3600\r\n60"},
      {"SIGTERM", [](platform::FakeClock&, Pipe&) { std::raise(SIGTERM); }, 5, "3600\r\n60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(DoorSysFile(), DoorSys());
    const auto child = test::RunInChild([&] {
      ::alarm(kChildSeconds);
      platform::FakeClock clock;
      Pipe input;
      StartOnClock(board_.path(), clock, input.reader(), STDOUT_FILENO);
      c.happen(clock, input);
      NextKey(Door(), true);
      std::_Exit(98);  // the watch let the session go on
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, c.status);
    EXPECT_EQ(child.output, "\x1b[0m") << "only the plain colours at the end";
    const std::string written = test::ReadFile(DoorSysFile());
    EXPECT_NE(written.find(std::string("\r\n") + c.secondsAndMinutes + "\r\nGR\r\n"),
              std::string::npos)
        << written;
  }
}

TEST_F(SessionWatch, AFailedWriteIsALostCarrier) {
  test::WriteFile(DoorSysFile(), DoorSys());
  const auto child = test::RunInChild([&] {
    ::alarm(kChildSeconds);
    platform::FakeClock clock;
    Pipe input, output;
    ::close(output.fds[0]);
    output.fds[0] = -1;
    StartOnClock(board_.path(), clock, input.reader(), output.writer());
    Send(Door(), "nobody there");
    std::_Exit(98);
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(test::ReadFile(DoorSysFile()).find("\r\n3600\r\n60\r\nGR\r\n"), std::string::npos);
}

// A clock that moves on by `step` seconds every time it is read, so a wait
// that loops on real timeouts sees time pass quickly.
class TickingClock final : public platform::Clock {
 public:
  explicit TickingClock(double step) : step_(step) {}
  double MonotonicSeconds() const override { return now_ += step_; }
  std::tm LocalNow() const override { return local_.LocalNow(); }

 private:
  double step_;
  mutable double now_ = 1000;
  platform::FakeClock local_;
};

// Output to a caller who reads nothing: a pipe whose reader stays open and
// unread, filled by the first 64 KB.
TEST_F(SessionWatch, StalledOutputStillEndsTheSession) {
  const std::string flood(1 << 20, 'x');
  const struct {
    const char* what;
    double step;          // seconds the clock moves on at every reading
    double stallSeconds;  // the record's stall bound
    bool sigterm;         // SIGTERM 100 ms into the stall
    int status;
  } cases[] = {
      {"no byte leaves for the stall bound: a lost carrier", 20, 60, false, 1},
      {"the time limit runs out while stalled", 600, 1e9, false, 3},
      {"SIGTERM while stalled", 0, 1e9, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(DoorSysFile(), DoorSys());
    struct stat before {};
    ASSERT_EQ(::stat(DoorSysFile().c_str(), &before), 0);
    const auto started = std::chrono::steady_clock::now();
    const auto child = test::RunInChild([&] {
      ::alarm(kChildSeconds);
      TickingClock clock(c.step);
      Pipe input, output;
      StartOnClock(board_.path(), clock, input.reader(), output.writer());
      Door().OutputStallSeconds = c.stallSeconds;
      if (c.sigterm) {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGTERM;
        timer_t timer;
        itimerspec in100ms{};
        in100ms.it_value.tv_nsec = 100'000'000;
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) std::_Exit(96);
        ::timer_settime(timer, 0, &in100ms, nullptr);
      }
      Send(Door(), flood);
      std::_Exit(98);  // the write let the session go on
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(child.exited) << "killed: the write blocked";
    EXPECT_EQ(child.status, c.status);
    EXPECT_LT(seconds, 2.0);
    // The exit wrote the drop file back even so: a new file replaced it.
    struct stat after {};
    ASSERT_EQ(::stat(DoorSysFile().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "not written back";
  }
}

// A terminal of our own: the slave side of a new pseudo-terminal.
struct Terminal {
  Terminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) std::abort();
  }
  ~Terminal() {
    ::close(slave);
    ::close(master);
  }
  int master = -1;
  int slave = -1;
};

TEST(HandedOverSocket, TakenAsTheCommTypeAndTheHostSay) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Terminal terminal;
  Pipe notTerminal;
  enum class Host { kSilent, kSocket, kStdio };
  struct Case {
    int commType;
    bool socketHandle;  // else a pipe's descriptor
    bool terminalInput;
    Host host;
    bool taken;
  };
  const Case cases[] = {
      // comm type 2: the socket whatever standard input is
      {2, true, true, Host::kSilent, true},
      {2, true, false, Host::kStdio, true},
      {2, false, false, Host::kSilent, false},
      // comm type 0 (WWIV on Linux): the host's exec mode decides
      {0, true, true, Host::kSocket, true},  // DOOR32 (Socket) chain, wwivd on a terminal
      {0, true, false, Host::kSocket, true},
      {0, true, true, Host::kStdio, false},   // STDIO chain: its pseudo-terminal
      {0, true, false, Host::kStdio, false},  // never the socket in a STDIO chain
      {0, false, false, Host::kSocket, false},
      // the host does not say: no terminal on standard input means the socket
      {0, true, false, Host::kSilent, true},
      {0, true, true, Host::kSilent, false},
      {1, true, false, Host::kSocket, false},  // serial
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "comm " << c.commType << " socket " << c.socketHandle << " terminal "
                 << c.terminalInput << " host " << static_cast<int>(c.host));
    DoorContext door;
    door.Node = 3;
    door.CommType = static_cast<std::uint8_t>(c.commType);
    door.CommHandle = c.socketHandle ? pair[1] : notTerminal.reader();
    door.InputFd = c.terminalInput ? terminal.slave : notTerminal.reader();
    std::int16_t askedFor = 0;
    if (c.host != Host::kSilent) {
      door.HostHandsOverSocket = [&](std::int16_t node) -> std::optional<bool> {
        askedFor = node;
        return c.host == Host::kSocket;
      };
    }
    EXPECT_EQ(UsesHandedOverSocket(door), c.taken);
    if (c.commType == 0 && c.socketHandle && c.host != Host::kSilent) {
      EXPECT_EQ(askedFor, 3);
    }
  }
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace doorenv
