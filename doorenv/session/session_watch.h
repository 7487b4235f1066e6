#pragma once
// The watch kept while the door waits for the caller's key: when the
// session ends on its own, and with which errorlevel.

#include <optional>

#include "doorenv/context/door_context.h"

namespace doorenv {

// How the last read from the caller went.
enum class InputState {
  kOpen,    // data, a timeout, or nothing read yet
  kEnded,   // end of input: the other side has gone
  kFailed,  // an I/O error
};

// One of the session's own endings.
struct SessionEnding {
  int errorlevel;
  bool hangUp;
  bool operator==(const SessionEnding&) const = default;
};

// Errorlevels of the session's own endings.
inline constexpr SessionEnding kCarrierLost{1, false};
inline constexpr SessionEnding kOperatorReturn{5, false};
inline constexpr SessionEnding kTimeUsedUp{3, false};
inline constexpr SessionEnding kInactivity{4, true};

// The ending the session's state calls for, first match wins: a lost
// carrier (end of input, an I/O error, SIGHUP), the operator's return to
// the board (SIGTERM), the time left when the connection opened used up,
// InactivityTimeout seconds (when above 0) since the last key. Nothing
// while the session may go on. Reads the clock; changes nothing.
std::optional<SessionEnding> WatchVerdict(const DoorContext& door, InputState input);

}  // namespace doorenv
