#pragma once
// The process's one session record, owned by the session layer; everything
// below it is handed the record it works on.

#include "doorenv/context/door_context.h"

namespace doorenv {

DoorContext& Door();

}  // namespace doorenv
