#pragma once
// The whole check: what the door, started with the same argument in the
// same directory, would find, in the order it looks.

#include <string>

namespace lkpcheck {

constexpr int kDoorWouldStart = 0;
constexpr int kDoorWouldNotStart = 1;
constexpr int kUsage = 2;

struct CheckResult {
  int status = kDoorWouldStart;
  std::string text;
};

// The report for the configuration file argument (nothing: the door's usage
// refusal).
CheckResult RunCheck(const char* configFile);

}  // namespace lkpcheck
