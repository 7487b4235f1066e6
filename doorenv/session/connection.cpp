#include "doorenv/session/connection.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doorenv/session/door_record.h"
#include "doorenv/session/exit_door.h"
#include "platform/clock.h"
#include "platform/terminal_io.h"

namespace doorenv {
namespace {

// Errorlevels of the session's own endings.
constexpr int kCarrierLost = 1;
constexpr int kTimeUsedUp = 3;
constexpr int kInactivity = 4;
constexpr int kOperatorReturn = 5;

// How long a half-read escape sequence may wait for its next byte before it
// counts as the Escape key, and how often a wait looks at the clocks.
constexpr int kEscapeWaitMs = 60;
constexpr int kWatchIntervalMs = 250;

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

[[noreturn]] void EndSession(int errorlevel, bool hangUp) {
  ExitDoor(errorlevel, hangUp);
}

// Ends the session when a signal, the time limit or inactivity says so.
void Watch(DoorContext& door) {
  if (door.HangupSignalled) EndSession(kCarrierLost, false);
  if (door.TerminateSignalled) EndSession(kOperatorReturn, false);
  const double now = platform::MonotonicSeconds();
  CountTimeDown(door);
  if (now - door.SessionStart >= double(door.TimeLeftAtOpen) * 60) EndSession(kTimeUsedUp, false);
  if (door.InactivityTimeout > 0 && now - door.LastKeyTime >= door.InactivityTimeout) {
    EndSession(kInactivity, true);
  }
}

}  // namespace

// A DOOR32.SYS host may hand the caller over as an inherited telnet socket;
// a handle that is no open socket leaves the caller on standard input and
// output. WWIV on Linux writes comm type 0 even then: a socket named with
// it while standard input is no terminal is that hand-over.
static void TakeHandedOverSocket(DoorContext& door) {
  constexpr std::uint8_t kCommLocal = 0;
  constexpr std::uint8_t kCommTelnet = 2;
  const bool localForm = door.CommType == kCommLocal && !platform::IsTerminal(door.InputFd);
  if (door.CommType != kCommTelnet && !localForm) return;
  if (!platform::IsSocket(door.CommHandle)) return;
  door.InputFd = door.OutputFd = door.CommHandle;
  door.TelnetOutput = true;
}

void OpenConnection(DoorContext& door) {
  TakeHandedOverSocket(door);
  door.TerminalMode.Enter(door.InputFd);
  Install(SIGHUP, OnHangup);
  Install(SIGTERM, OnTerminate);
  Install(SIGPIPE, SIG_IGN);
  for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT}) {
    Install(fatal, OnFatalSignal);
  }
  door.LastKeyTime = platform::MonotonicSeconds();
  door.TimeLeftAtOpen = door.TimeLeft;
  door.ConnectionOpen = true;
}

void CountTimeDown(DoorContext& door) {
  if (!door.ConnectionOpen) return;
  const auto minutes = static_cast<long>((platform::MonotonicSeconds() - door.SessionStart) / 60);
  door.TimeLeft = static_cast<std::int16_t>(std::max(0L, door.TimeLeftAtOpen - minutes));
}

void CloseConnection(DoorContext& door) {
  door.TerminalMode.Restore();
}

void Send(std::string_view bytes) {
  DoorContext& door = Door();
  std::string wire;
  wire.reserve(bytes.size() + 8);
  for (char c : bytes) {
    if (c == '\n') wire += '\r';
    if (c == '\xff' && door.TelnetOutput) wire += c;  // IAC IAC: a literal 0xFF
    wire += c;
  }
  if (!platform::WriteFully(door.OutputFd, wire) && !door.Exiting) EndSession(kCarrierLost, false);
}

std::optional<std::uint8_t> NextKey(bool wait) {
  DoorContext& door = Door();
  while (true) {
    if (!door.PendingInput.empty()) {
      auto byte = static_cast<std::uint8_t>(door.PendingInput.front());
      door.PendingInput.erase(0, 1);
      if (auto key = door.Keys.Feed(byte)) {
        door.LastKeyTime = platform::MonotonicSeconds();
        return key;
      }
      continue;
    }
    if (!door.Exiting) Watch(door);
    const bool inEscape = door.Keys.InEscape();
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
      case platform::ReadStatus::kError:
        if (door.Exiting) return std::nullopt;
        EndSession(kCarrierLost, false);
    }
  }
}

}  // namespace doorenv
