#pragma once
// Starting the door session.

#include "doorenv/context/door_context.h"

namespace doorenv {

// The door environment's start-up, entered through every door-environment
// operation. The first entry marks the session started and hands over to the
// ConfigReader hook when one is installed (the hook re-enters for the real
// start-up after reading its file); without a hook it starts directly. While
// a configuration read is in progress, and once started, it returns at once.
// When no door information file can be read it ends the process.
void StartSession();

// The start-up's work before the connection opens: node, defaults, the door
// information file (or a local or custom-file session), EXITINFO.BBS, and
// the settings that follow from them (names, colours, the time limit).
// False when no door information file could be read; the caller ends the
// process.
bool PrepareSession(DoorContext& door);

// The minutes a local session (LocalMode) has.
constexpr std::int16_t kLocalSessionMinutes = 60;

// Where the node number came from.
enum class NodeSource { kCommandLine, kTask, kConfiguration, kDefault };

// Settles Node: the command line's --node, else the TASK variable, else the
// configured node, else 1 when nothing set one.
NodeSource SettleNode(DoorContext& door);

// The texts of the two critical start-up errors, as written to standard
// output before the process ends with status 0.
extern const char kInfoFileErrorText[];
extern const char kMemoryErrorText[];

}  // namespace doorenv
