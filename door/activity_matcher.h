#pragma once
// Finds which activity patterns occur in a piece of a callers log, quickly
// enough to scan years of log with a hundred patterns.

#include <array>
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
  // One bit per byte pair that begins a pattern, and per byte that is a
  // pattern: most positions are ruled out by one look at 8 KB that stays in
  // the cache.
  std::vector<std::uint64_t> pairBits_;
  std::array<std::uint64_t, 4> singleBits_{};
};

}  // namespace door
