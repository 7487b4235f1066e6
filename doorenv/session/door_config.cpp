/*
 * Keeps StartSession inert while the configuration file is read, then lets it through once for the
 * real start-up, whose values the pending settings then override.
 */
#include "doorenv/session/door_config.h"

#include "doorenv/config/config_reader.h"
#include "doorenv/session/door_record.h"
#include "doorenv/session/session.h"

namespace doorenv {

void ReadDoorConfig() {
  DoorContext& door = Door();
  door.ConfigReadInProgress = true;
  ConfigReaderState state;
  state.startedAt = door.SessionClock->LocalNow();
  ReadConfigFile(door, state);

  door.ConfigReadInProgress = false;
  door.ConfigReentry = true;
  StartSession();
  door.ConfigReentry = false;

  ApplyPendingSettings(door, state.pending);
}

}  // namespace doorenv
