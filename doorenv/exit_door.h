#pragma once
// Ending the door session.

namespace doorenv {

// Finishes the session and ends the process with the errorlevel; never
// returns. With the hang-up flag the line is dropped first where there is a
// line to drop.
[[noreturn]] void ExitDoor(int errorlevel, bool hangUp);

}  // namespace doorenv
