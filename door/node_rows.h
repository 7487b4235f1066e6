#pragma once
// The rows of every node shown, built together: the callers logs are
// scanned side by side, one thread per log, and the user file is read once
// for all the callers' names. Each row is the one BuildNodeStatus gives.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/activity_matcher.h"
#include "door/callers_log.h"
#include "door/scan_state.h"

namespace door {

// One row per node directory, in the same order. A stop (asked from every
// scan's thread) cuts the scans short; the rows are then not to be shown.
// With a store, each log is scanned from its record (see ReadNodeLog).
std::vector<std::string> BuildNodeRows(std::span<const std::string_view> nodeDirs,
                                       const ActivityMatcher& matcher, std::string_view mainDir,
                                       const StopRequested& stop = {},
                                       const ScanStateStore* store = nullptr);

}  // namespace door
