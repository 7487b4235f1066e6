#pragma once
// The door's two control files in the current directory, read as the door
// reads them, with every line that does not say what it seems to.

#include <optional>

#include "door/control_files.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// LKNODES.CFG: the node directories; nothing when the door would stop.
std::optional<door::NodeDirTable> CheckNodeList(Report& report);

// LKACTION.CFG: the activity table; nothing when the door would stop.
std::optional<door::ActivityTable> CheckActionList(Report& report);

}  // namespace lkpcheck
