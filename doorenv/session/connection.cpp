#include "doorenv/session/connection.h"

#include <csignal>
#include <string>

#include "doorenv/session/door_record.h"
#include "doorenv/session/exit_door.h"
#include "doorenv/session/session_time.h"
#include "doorenv/session/session_watch.h"
#include "platform/notice.h"
#include "platform/tcp_connect.h"
#include "platform/terminal_io.h"

namespace doorenv {
namespace {

// How long a half-read escape sequence may wait for its next byte before it
// counts as the Escape key, and how often a wait looks at the clocks.
constexpr int kEscapeWaitMs = 60;
constexpr int kWatchIntervalMs = 250;

// Signals arrive with no record in hand: they mark the process's one.
void OnHangup(int) {
  Door().HangupSignalled = 1;
}
void OnTerminate(int) {
  Door().TerminateSignalled = 1;
}

// A crash must not leave the caller's terminal in raw mode.
void OnFatalSignal(int signal) {
  Door().TerminalMode.Restore();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Counts the time down and ends the session when the watch says so.
void Watch(DoorContext& door, InputState input) {
  CountTimeDown(door);
  if (auto ending = WatchVerdict(door, input)) {
    EndSession(door, ending->errorlevel, ending->hangUp);
  }
}

// A DOOR32.SYS host may hand the caller over as an inherited telnet socket;
// a handle that is no open socket leaves the caller on standard input and
// output.
void TakeHandedOverSocket(DoorContext& door) {
  constexpr std::uint8_t kCommTelnet = 2;
  if (door.CommType == kCommTelnet && !platform::IsSocket(door.CommHandle)) {
    // Said on the line the door falls back on too: under a socket host
    // that may be all that reaches the caller, and the log says why.
    platform::WriteNotice("lkp: DOOR32.SYS gives telnet socket handle " +
                          std::to_string(door.CommHandle) + ", which is no open socket: " +
                          "the caller's terminal (standard input and output) is used\n");
    return;
  }
  if (!UsesHandedOverSocket(door)) return;
  door.InputFd = door.OutputFd = door.CommHandle;
  door.TelnetOutput = true;
}

// lkp --connect: the host listens and the door connects back; that
// connection carries the caller's bytes (the host speaks telnet or SSH with
// the caller itself). False when no connection came about: the line is then
// none, and the session ends as a lost carrier.
bool ConnectToHost(DoorContext& door) {
  constexpr int kConnectWaitMs = 5000;
  door.InputFd = door.OutputFd = -1;
  const auto target = platform::ParseTcpTarget(door.ConnectTo);
  const int fd = target ? platform::ConnectTcp(*target, kConnectWaitMs) : -1;
  if (fd < 0) {
    platform::WriteNotice("lkp: no connection to " + door.ConnectTo +
                          " (--connect): the caller's line is lost\n");
    return false;
  }
  door.InputFd = door.OutputFd = fd;
  return true;
}

// A telnet client left in line mode by a host that negotiated nothing
// echoes locally and sends whole lines: the door echoes itself and wants
// each key as it is typed. The client's answers are consumed with the keys.
constexpr std::string_view kCharacterMode =
    "\xff\xfb\x01"   // IAC WILL ECHO
    "\xff\xfb\x03"   // IAC WILL SUPPRESS-GO-AHEAD
    "\xff\xfd\x03";  // IAC DO SUPPRESS-GO-AHEAD

// How long the session's end waits for its last bytes to leave before it
// gives them up; the exit must not hang on a caller who stopped reading.
constexpr double kExitOutputSeconds = 5;

}  // namespace

bool UsesHandedOverSocket(const DoorContext& door) {
  constexpr std::uint8_t kCommLocal = 0;
  constexpr std::uint8_t kCommTelnet = 2;
  if (door.CommType != kCommTelnet && door.CommType != kCommLocal) return false;
  if (!platform::IsSocket(door.CommHandle)) return false;
  if (door.CommType == kCommTelnet) return true;
  // Whatever standard input is: wwivd started from a terminal hands the
  // door that terminal in a socket chain, and a STDIO chain's is always one.
  if (door.HostHandsOverSocket) {
    if (const auto says = door.HostHandsOverSocket(door.Node)) return *says;
  }
  return !platform::IsTerminal(door.InputFd);
}

void OpenConnection(DoorContext& door) {
  bool lineLost = false;
  if (door.ConnectTo.empty()) {
    TakeHandedOverSocket(door);
  } else {
    lineLost = !ConnectToHost(door);
  }
  door.TerminalMode.Enter(door.InputFd);
  Install(SIGHUP, OnHangup);
  Install(SIGTERM, OnTerminate);
  Install(SIGPIPE, SIG_IGN);
  for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT}) {
    Install(fatal, OnFatalSignal);
  }
  door.LastKeyTime = door.SessionClock->MonotonicSeconds();
  door.TimeLeftAtOpen = door.TimeLeft;
  door.ConnectionOpen = true;
  if (lineLost) EndSession(door, kCarrierLost.errorlevel, kCarrierLost.hangUp);
  if (door.TelnetOutput) SendWire(door, kCharacterMode);
}

void CloseConnection(DoorContext& door) {
  door.TerminalMode.Restore();
}

void Send(DoorContext& door, std::string_view bytes) {
  std::string wire;
  wire.reserve(bytes.size() + 8);
  for (char c : bytes) {
    if (c == '\n') wire += '\r';
    if (c == '\xff' && door.TelnetOutput) wire += c;  // IAC IAC: a literal 0xFF
    wire += c;
  }
  SendWire(door, wire);
}

void SendWire(DoorContext& door, std::string_view wire) {
  if (door.OutputStalled) return;  // nobody is reading any more
  if (!door.Output.IsFor(door.OutputFd)) door.Output = platform::OutputLine(door.OutputFd);
  std::string_view rest = wire;
  const platform::Clock& clock = *door.SessionClock;
  double lastMoved = clock.MonotonicSeconds();
  while (!rest.empty()) {
    switch (door.Output.WriteSome(rest, kWatchIntervalMs)) {
      case platform::WriteStatus::kMoved:
        lastMoved = clock.MonotonicSeconds();
        continue;
      case platform::WriteStatus::kFailed:
        if (!door.Exiting) EndSession(door, kCarrierLost.errorlevel, kCarrierLost.hangUp);
        return;
      case platform::WriteStatus::kWaiting:
        break;
    }
    // Stalled output is watched like a wait for a key: the time limit,
    // inactivity and the signals still end the session, with its exit.
    const double stalled = clock.MonotonicSeconds() - lastMoved;
    if (door.Exiting) {
      if (stalled >= kExitOutputSeconds) door.OutputStalled = true;
      if (door.OutputStalled) return;
      continue;
    }
    if (stalled >= door.OutputStallSeconds) {
      door.OutputStalled = true;
      EndSession(door, kCarrierLost.errorlevel, kCarrierLost.hangUp);
    }
    CountTimeDown(door);
    if (auto ending = WatchVerdict(door, InputState::kOpen)) {
      door.OutputStalled = true;  // the exit's own output would only stall again
      EndSession(door, ending->errorlevel, ending->hangUp);
    }
  }
}

std::optional<std::uint8_t> NextKey(DoorContext& door, bool wait,
                                    const std::function<void()>& idle) {
  InputState input = InputState::kOpen;
  while (true) {
    if (!door.PendingInput.empty()) {
      auto byte = static_cast<std::uint8_t>(door.PendingInput.front());
      door.PendingInput.erase(0, 1);
      if (auto key = door.Keys.Feed(byte)) {
        door.LastKeyTime = door.SessionClock->MonotonicSeconds();
        return key;
      }
      continue;
    }
    if (door.Exiting) {
      // The session's end reads what is left; it no longer ends anything.
      if (input != InputState::kOpen) return std::nullopt;
    } else {
      Watch(door, input);
    }
    const bool inEscape = door.Keys.InEscape();
    if (wait && !inEscape && idle && !door.Exiting) idle();
    int timeout = inEscape ? kEscapeWaitMs : (wait ? kWatchIntervalMs : 0);
    unsigned char buffer[256];
    std::size_t got = 0;
    switch (platform::ReadWithTimeout(door.InputFd, buffer, timeout, got)) {
      case platform::ReadStatus::kData:
        door.PendingInput.append(reinterpret_cast<const char*>(buffer), got);
        break;
      case platform::ReadStatus::kTimeout:
        if (inEscape) {
          if (auto key = door.Keys.Flush()) return key;
        } else if (!wait) {
          return std::nullopt;
        }
        break;
      case platform::ReadStatus::kInterrupted:
        break;
      case platform::ReadStatus::kEnd:
        input = InputState::kEnded;
        break;
      case platform::ReadStatus::kError:
        input = InputState::kFailed;
        break;
    }
  }
}

}  // namespace doorenv
