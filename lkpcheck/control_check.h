#pragma once
// The door's two control files in the current directory, read as the door
// reads them, with every line that does not say what it seems to.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "door/control_files.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// LKNODES.CFG: the node directories; nothing when the door would stop.
std::optional<door::NodeDirTable> CheckNodeList(Report& report);

// LKACTION.CFG: the activity table; nothing when the door would stop.
// `labels`, when given, receives each entry's line ("LKACTION.CFG line 3").
std::optional<door::ActivityTable> CheckActionList(Report& report,
                                                   std::vector<std::string>* labels = nullptr);

// A line of a node's callers log.
struct LogLine {
  int node = 0;
  std::string text;
};

// The last lines of the callers logs of nodes 1 to `shown`, as the door
// reads them (carriage returns dropped, no line end).
std::vector<LogLine> RecentLogLines(const door::NodeDirTable& nodes, int shown);

// Patterns that cannot match as the sysop meant: with a blank at either end
// that no recent log line has, or found in a recent line only when letter
// case is ignored (the door compares it exactly).
void CheckPatternsAgainstLogs(Report& report, const door::ActivityTable& activities,
                              std::span<const std::string> labels, std::span<const LogLine> lines);

}  // namespace lkpcheck
