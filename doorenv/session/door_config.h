#pragma once
// The configuration file reader as the session's ConfigReader hook.

namespace doorenv {

// Reads the file named by ConfigFileName (default "door.cfg"), re-enters the
// session start-up, then applies the settings that override the door
// information file.
void ReadDoorConfig();

}  // namespace doorenv
