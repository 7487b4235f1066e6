/*
 * Creates the session record on first use and hands out references to it.
 */
#include "doorenv/door_context.h"

namespace doorenv {

DoorContext& Door() {
  static DoorContext context;
  return context;
}

}  // namespace doorenv
