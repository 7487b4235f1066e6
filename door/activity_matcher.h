#pragma once
// Finds which activity patterns occur in a piece of a callers log, quickly
// enough to scan years of log with a hundred patterns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "door/control_files.h"

namespace door {

class ActivityMatcher {
 public:
  explicit ActivityMatcher(const ActivityTable& table);

  // The last entry, in table order, whose pattern occurs in the text.
  std::optional<std::size_t> LastMatch(std::string_view text) const;

  const ActivityTable& Table() const { return table_; }

 private:
  const ActivityTable& table_;
  // Entries by the first two bytes of their pattern, as ranges into
  // byPair_ (pairStart_[key] .. pairStart_[key + 1]).
  std::vector<std::uint32_t> pairStart_;
  std::vector<std::uint16_t> byPair_;
  // Entries whose pattern is a single byte, by that byte.
  std::vector<std::vector<std::uint16_t>> bySingle_;
};

}  // namespace door
