#pragma once
// Helpers for the checker's unit tests.

#include <string_view>

#include "lkpcheck/report.h"

namespace lkpcheck::test {

// The number of problems whose text holds every one of the parts.
template <typename... Parts>
int ProblemsWith(const Report& report, Parts... parts) {
  int count = 0;
  for (const auto& problem : report.Problems()) {
    if ((... && (problem.find(std::string_view(parts)) != std::string::npos))) ++count;
  }
  return count;
}

}  // namespace lkpcheck::test
