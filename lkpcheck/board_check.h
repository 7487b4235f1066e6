#pragma once
// The board's own files the door reads: the system locator files, the user
// file, and each node's callers log with the row it gives.

#include <cstdint>
#include <string_view>

#include "bbsdata/system_locator.h"
#include "door/control_files.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// SYSDAT2.DAT in the BBS directory and SYSDAT1.DAT in the main directory it
// names, read into the locator as the door reads them.
void CheckSystemFiles(Report& report, std::string_view bbsDir, bbsdata::SystemLocator& locator);

// MWORK\USERS.DAT below the main directory.
void CheckUserFile(Report& report, std::string_view mainDir);

// Ends the report's line of the rows shown: where every node's row is had
// without a caller.
constexpr std::string_view kWhoRows =
    "; every node's row without a caller: lkp --who [--json] <config.fil>";

// Each node directory, its callers log and the row the door would show.
void CheckNodes(Report& report, const door::NodeDirTable& nodes,
                const door::ActivityTable& activities, const bbsdata::SystemLocator& locator);

}  // namespace lkpcheck
