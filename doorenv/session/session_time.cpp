/*
 * Turns the session's clock into whole minutes used. CountTimeDown subtracts them from the fixed
 * TimeLeftAtOpen, so calling it repeatedly does not take them off twice.
 */
#include "doorenv/session/session_time.h"

#include <algorithm>
#include <cmath>

namespace doorenv {

long MinutesUsed(const DoorContext& door) {
  const double seconds = door.SessionClock->MonotonicSeconds() - door.SessionStart;
  return seconds > 0 ? static_cast<long>(std::floor(seconds / 60)) : 0;
}

void CountTimeDown(DoorContext& door) {
  if (!door.ConnectionOpen) return;
  const long left = std::max(0L, door.TimeLeftAtOpen - MinutesUsed(door));
  door.TimeLeft = static_cast<std::int16_t>(left);
}

}  // namespace doorenv
