#pragma once
// The program's run for one caller, from the command line to ExitDoor.

namespace door {

// Returns the exit status for the refusals before the session starts; once
// the session has started the run ends inside the door environment.
int RunDoor(int argc, char** argv);

}  // namespace door
