#pragma once
// For the unit tests of the callers-log scan: an activity table from
// pattern and activity pairs, in order.

#include <initializer_list>
#include <utility>

#include "door/control_files.h"

namespace door::test {

inline ActivityTable MakeTable(std::initializer_list<std::pair<const char*, const char*>> rows) {
  ActivityTable table;
  for (const auto& [pattern, activity] : rows) {
    table.entries[table.count].pattern = pattern;
    table.entries[table.count].activity = activity;
    ++table.count;
  }
  return table;
}

}  // namespace door::test
