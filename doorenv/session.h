#pragma once
// Starting the door session.

namespace doorenv {

// The door environment's start-up, entered through every door-environment
// operation. The first entry marks the session started and hands over to the
// ConfigReader hook when one is installed (the hook re-enters for the real
// start-up after reading its file); without a hook it starts directly. While
// a configuration read is in progress, and once started, it returns at once.
// When no door information file can be read it ends the process.
void StartSession();

}  // namespace doorenv
