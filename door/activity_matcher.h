#pragma once
// Finds which activity patterns occur in a piece of a callers log, quickly
// enough to scan years of log with a hundred patterns: a search of the raw
// log bytes for every pattern and " logged" at once points at the few lines
// worth a closer look, and LastMatch settles each piece of those exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/control_files.h"
#include "door/literal_search.h"

namespace door {

class ActivityMatcher {
 public:
  // How candidate lines are found: by the search, or every line is one (as
  // when Vectorscan cannot run; tests ask for it to check that way too).
  enum class Search { kVectorscan, kEveryLine };

  // The search is compiled (and checked) once, when first asked for, so a
  // start that finds nothing new to scan never pays for it; the table must
  // outlive the matcher. `tamper` is for tests (see LiteralSearch).
  explicit ActivityMatcher(const ActivityTable& table, Search search = Search::kVectorscan,
                           LiteralSearch::Tamper tamper = nullptr);
  // The matcher keeps a reference to the table: a temporary would not outlive it.
  explicit ActivityMatcher(ActivityTable&&, Search = Search::kVectorscan,
                           LiteralSearch::Tamper = nullptr) = delete;

  // The last entry, in table order, whose pattern occurs in the text.
  std::optional<std::size_t> LastMatch(std::string_view text) const;

  const ActivityTable& Table() const { return table_; }

  // How candidates are found in fact: by the search only when it is Ready.
  Search InUse() const { return Candidates().Ready() ? Search::kVectorscan : Search::kEveryLine; }

  // A hash of the table and of every rule the findings depend on (the
  // piece length, " logged", the search asked for): remembered findings
  // hold only for the same one.
  std::uint64_t RulesHash() const { return rulesHash_; }

  // The search of raw log bytes (carriage returns still in): literal
  // kLoggedLiteral is " logged", the others stand for table entries. Every
  // piece holding " logged" or an entry's pattern, once carriage returns
  // are dropped, holds a match of its literal in its raw line, unless that
  // line has a carriage return not followed by a line feed. Matches are
  // only candidates: the literal of a pattern ending in a line feed is the
  // part before it, and a match may straddle two pieces. Not Ready() when
  // Vectorscan is not available; every line is then a candidate.
  const LiteralSearch& Candidates() const;
  static constexpr unsigned kLoggedLiteral = 0;

 private:
  const ActivityTable& table_;
  std::vector<std::string> literals_;
  LiteralSearch::Tamper tamper_;
  mutable std::once_flag compiled_;
  mutable std::optional<LiteralSearch> candidates_;
  std::uint64_t rulesHash_ = 0;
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
