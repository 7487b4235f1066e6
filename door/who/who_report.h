#pragma once
// What lkp --who prints: the board's rows without a caller, as lines for a
// shell or as one JSON object for a web page.

#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/node_source.h"

namespace who {

// One node as the door shows it, in the board's code page.
struct WhoNode {
  int node = 0;
  std::string state;
  std::string name;      // the name field, its padding taken off
  std::string activity;  // what follows it, its trailing spaces taken off
};

// Node k is the k-th row.
std::vector<WhoNode> WhoNodes(std::span<const door::StatedRow> rows);

// One line per node: the number in the door's ten columns before the row,
// then the row as the door prints it (the name field, the activity); in
// UTF-8, trailing spaces off.
std::string WhoText(std::span<const door::StatedRow> rows);

// {"board": ..., "time": ..., "nodes": [{"node", "status", "name",
// "activity"}, ...]} and a line end; UTF-8 with no control byte, and <, >
// and & escaped, so the text is safe inside a page too.
std::string WhoJson(std::string_view boardName, std::string_view time,
                    std::span<const WhoNode> nodes);

// The time in ISO 8601 with its offset from UTC: 2026-12-25T16:30:00+01:00.
std::string IsoTime(const std::tm& local, long offsetSeconds);

}  // namespace who
