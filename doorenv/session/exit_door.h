#pragma once
// Ending the door session.

#include "doorenv/context/door_context.h"
#include "platform/replace_file.h"

namespace doorenv {

// Finishes the session and ends the process with the errorlevel; never
// returns. With the hang-up flag the line is dropped first where there is a
// line to drop.
[[noreturn]] void ExitDoor(int errorlevel, bool hangUp);

// ExitDoor for a session that is already started, on the record the caller
// holds: the endings the session decides itself (lost carrier, time used
// up, inactivity, the operator's signals).
[[noreturn]] void EndSession(DoorContext& door, int errorlevel, bool hangUp);

// Registered with std::atexit once the session has started: a process that
// ends any other way while the session is started still finishes it (all of
// ExitDoor but the exit), so it keeps the exit status it was given.
void AtExitHook();

// Registers AtExitHook, once per process.
void RegisterAtExitHook(DoorContext& door);

// What the session's end reaches outside the process, replaceable in tests.
struct ExitServices {
  // Hangs up; nothing: platform::DropCarrier.
  void (*dropCarrier)(int fd, const platform::Clock& clock) = nullptr;
  platform::WriteCall write;  // for the file replacements
};

// ExitDoor's steps after the start-up and before the exit, in order: the
// withheld time given back, TimeUsedToday corrected by the minutes used
// (never below 0), ModemBPS restored, the start directory restored,
// EXITINFO.BBS or the text information file rewritten, the kept lines
// released, the caller's terminal reset, the line dropped (hang-up flag, a
// remote session), the connection closed, the session marked not started. Runs once: a second
// call finds the session exiting and does nothing.
void FinishSession(DoorContext& door, bool hangUp, const ExitServices& services = {});

}  // namespace doorenv
