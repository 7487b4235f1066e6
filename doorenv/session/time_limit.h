#pragma once
// The door's own time limit (MaximumDoorTime).

#include "doorenv/context/door_context.h"

namespace doorenv {

// Keeps TimeLeft in StartTimeLeft; then, with a limit of 1 to 1440 minutes
// below TimeLeft, holds the difference back in TimeHeldBack (given back at
// exit) and cuts TimeLeft to the limit.
void ApplyMaximumDoorTime(DoorContext& door);

}  // namespace doorenv
