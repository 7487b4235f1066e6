/*
 * Ends the process after closing the session once: the Exiting flag sends a repeated call straight
 * to std::exit, and the carrier drops only after CloseConnection.
 */
#include "doorenv/exit_door.h"

#include <cstdlib>

#include "doorenv/connection.h"
#include "doorenv/door_context.h"
#include "doorenv/session.h"
#include "platform/terminal_io.h"

namespace doorenv {

void ExitDoor(int errorlevel, bool hangUp) {
  StartSession();
  DoorContext& door = Door();
  if (!door.Exiting) {
    door.Exiting = true;
    Send("\x1b[0m");  // leave the caller's terminal in its plain colours
    CloseConnection(door);
    if (hangUp && door.ModemBPS != 0) platform::DropCarrier(door.InputFd);
  }
  std::exit(errorlevel);
}

}  // namespace doorenv
