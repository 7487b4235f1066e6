/*
 * Caps TimeLeft and records what was cut: 60 minutes under a limit of 45 leave 45, with 15 held
 * back.
 */
#include "doorenv/session/time_limit.h"

namespace doorenv {

void ApplyMaximumDoorTime(DoorContext& door) {
  door.StartTimeLeft = door.TimeLeft;
  door.TimeHeldBack = 0;
  const int limit = door.MaximumDoorTime;
  if (limit < 1 || limit > kMostDoorMinutes || door.TimeLeft <= limit) return;
  door.TimeHeldBack = static_cast<std::int16_t>(door.TimeLeft - limit);
  door.TimeLeft = static_cast<std::int16_t>(limit);
}

}  // namespace doorenv
