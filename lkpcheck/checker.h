#pragma once
// The whole check: what the door, started with the same argument in the
// same directory, would find, in the order it looks.

#include <string>
#include <string_view>

#include "door/command_line.h"

namespace lkpcheck {

constexpr int kDoorWouldStart = 0;
constexpr int kDoorWouldNotStart = 1;
constexpr int kUsage = 2;

// The usage, for --help and for a run without a configuration file.
extern const char kHelp[];

struct CheckResult {
  int status = kDoorWouldStart;
  std::string text;
};

// The report for the door's command line: its options and configuration
// file argument (none: the door's usage refusal). asUser names the user the
// check was switched to (lkpcheck --as), empty when none.
CheckResult RunCheck(const door::DoorOptions& options, std::string_view asUser = {});

}  // namespace lkpcheck
