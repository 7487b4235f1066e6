#pragma once
// The caller's time in the door, counted in whole minutes as the board
// counts it.

#include "doorenv/context/door_context.h"

namespace doorenv {

// Whole minutes since the start-up began (SessionStart) by the session's
// clock; never below 0. The one rule for both the time counted down during
// the session and the time settled at exit.
long MinutesUsed(const DoorContext& door);

// Once the connection is open, TimeLeft is what was left when it opened
// less the minutes used (never below 0), so the time written back at exit
// is what is left.
void CountTimeDown(DoorContext& door);

}  // namespace doorenv
