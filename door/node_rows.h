#pragma once
// The rows of every node shown, built together: the callers logs are
// scanned side by side, one thread per log, and the user file is read once
// for all the callers' names. Each row is the one BuildNodeStatus gives.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/activity_matcher.h"

namespace door {

// One row per node directory, in the same order.
std::vector<std::string> BuildNodeRows(std::span<const std::string_view> nodeDirs,
                                       const ActivityMatcher& matcher, std::string_view mainDir);

}  // namespace door
