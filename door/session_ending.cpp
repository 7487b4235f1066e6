/*
 * Reports whether either flag in the process-wide door session record has been raised.
 */
#include "door/session_ending.h"

#include "doorenv/session/door_record.h"

namespace door {

bool SessionEnding() {
  const doorenv::DoorContext& session = doorenv::Door();
  return session.TerminateSignalled.Raised() || session.HangupSignalled.Raised();
}

}  // namespace door
