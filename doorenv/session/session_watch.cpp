/*
 * Tests the endings in order of precedence. A TimeLeftAtOpen of 0 counts as used up at once, and
 * an InactivityTimeout of 0 or less switches the idle check off.
 */
#include "doorenv/session/session_watch.h"

#include "doorenv/session/session_time.h"

namespace doorenv {

std::optional<SessionEnding> WatchVerdict(const DoorContext& door, InputState input) {
  if (input != InputState::kOpen || door.HangupSignalled) return kCarrierLost;
  if (door.TerminateSignalled) return kOperatorReturn;
  if (MinutesUsed(door) >= door.TimeLeftAtOpen) return kTimeUsedUp;
  const double idle = door.SessionClock->MonotonicSeconds() - door.LastKeyTime;
  if (door.InactivityTimeout > 0 && idle >= door.InactivityTimeout) return kInactivity;
  return std::nullopt;
}

}  // namespace doorenv
