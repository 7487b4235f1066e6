#pragma once
// What the door remembers of the callers logs between starts: where, and
// whether each log's record still fits the log; lines of the nodes'
// section.

#include <string_view>

#include "bbsdata/system_locator.h"
#include "door/control_files.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

void CheckScanState(Report& report, std::string_view configFile, const door::NodeDirTable& nodes,
                    const door::ActivityTable& activities, const bbsdata::SystemLocator& locator);

}  // namespace lkpcheck
