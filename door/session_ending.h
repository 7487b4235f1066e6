#pragma once
// Whether the session is ending: SIGTERM or a hang-up came, and the next
// wait for the caller ends the session. Asked by the node sources between
// rows and inside their waits for a host's locks, from any thread.

namespace door {

bool SessionEnding();

}  // namespace door
