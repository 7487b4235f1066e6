/*
 * Builds the one record on the first call to Door().
 */
#include "doorenv/session/door_record.h"

namespace doorenv {

DoorContext& Door() {
  static DoorContext context;
  return context;
}

}  // namespace doorenv
