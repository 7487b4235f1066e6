#pragma once
// EXITINFO.BBS beside the drop file.

#include "doorenv/context/door_context.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// Where the door looks for EXITINFO.BBS after reading a drop file, and what
// it finds there, read into the record as the door reads it.
void CheckExitInfo(Report& report, doorenv::DoorContext& door);

}  // namespace lkpcheck
