#include "door/activity_matcher.h"

#include <algorithm>
#include <string>
#include <utility>

#include "door/callers_log.h"
#include "door/scan_record.h"

namespace door {
namespace {

constexpr std::size_t kPairs = 1 << 16;

// What to search the raw bytes for so that every piece where the entry's
// pattern occurs holds a match. A piece has a line feed only as its last
// character, so a pattern with one anywhere else never occurs, and one that
// ends in a line feed is searched for without it: the raw line may have a
// carriage return before its line feed. Carriage returns and Ctrl-Z never
// reach a piece. Empty: the pattern never occurs.
std::string CandidateLiteral(std::string_view pattern) {
  if (pattern.find_first_of("\r\x1a") != std::string_view::npos) return {};
  const std::size_t lf = pattern.find('\n');
  if (lf == std::string_view::npos) return std::string(pattern);
  if (lf + 1 != pattern.size()) return {};
  return std::string(lf == 0 ? pattern : pattern.substr(0, lf));
}

std::vector<std::string> CandidateLiterals(const ActivityTable& table,
                                           ActivityMatcher::Search search) {
  if (search == ActivityMatcher::Search::kEveryLine) return {};
  std::vector<std::string> literals = {" logged"};
  for (std::size_t i = 0; i < table.count; ++i) {
    literals.push_back(CandidateLiteral(table.entries[i].pattern.View()));
  }
  return literals;
}

// Each text with its length first, so that no two tables hash alike by
// where one text ends and the next begins.
std::uint64_t HashText(std::string_view text, std::uint64_t hash) {
  const std::string length = std::to_string(text.size()) + ":";
  return HashBytes(text, HashBytes(length, hash));
}

std::uint64_t RulesHashOf(const ActivityTable& table, bool searched) {
  std::uint64_t hash = HashText("lookabout callers-log rules 1", kHashStart);
  hash = HashText(std::to_string(kLogPieceLength), hash);
  hash = HashText(" logged", hash);
  hash = HashText(searched ? "search" : "every line", hash);
  hash = HashText(std::to_string(table.count), hash);
  for (std::size_t i = 0; i < table.count; ++i) {
    hash = HashText(table.entries[i].pattern.View(), hash);
    hash = HashText(table.entries[i].activity.View(), hash);
  }
  return hash;
}

std::uint32_t PairKey(char a, char b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 8 |
         static_cast<unsigned char>(b);
}

}  // namespace

ActivityMatcher::ActivityMatcher(const ActivityTable& table, Search search,
                                 LiteralSearch::Tamper tamper)
    : table_(table),
      literals_(CandidateLiterals(table, search)),
      tamper_(tamper),
      rulesHash_(RulesHashOf(table, search == Search::kVectorscan)),
      pairStart_(kPairs + 1, 0),
      bySingle_(256),
      pairBits_(kPairs / 64, 0) {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> pairs;
  for (std::size_t i = 0; i < table.count; ++i) {
    std::string_view pattern = table.entries[i].pattern;
    const auto index = static_cast<std::uint16_t>(i);
    if (pattern.size() == 1) {
      const auto byte = static_cast<unsigned char>(pattern[0]);
      bySingle_[byte].push_back(index);
      singleBits_[byte / 64] |= std::uint64_t{1} << (byte % 64);
    } else if (pattern.size() > 1) {
      const std::uint32_t key = PairKey(pattern[0], pattern[1]);
      pairs.emplace_back(key, index);
      pairBits_[key / 64] |= std::uint64_t{1} << (key % 64);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  byPair_.reserve(pairs.size());
  for (const auto& [key, index] : pairs) {
    ++pairStart_[key + 1];
    byPair_.push_back(index);
  }
  for (std::size_t key = 0; key < kPairs; ++key) pairStart_[key + 1] += pairStart_[key];
}

const LiteralSearch& ActivityMatcher::Candidates() const {
  std::call_once(compiled_, [this] { candidates_.emplace(literals_, tamper_); });
  return *candidates_;
}

std::optional<std::size_t> ActivityMatcher::LastMatch(std::string_view text) const {
  std::optional<std::size_t> best;
  const auto better = [&best](std::size_t index) { return !best || index > *best; };
  const bool anySingle = (singleBits_[0] | singleBits_[1] | singleBits_[2] | singleBits_[3]) != 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (anySingle && (singleBits_[byte / 64] >> (byte % 64) & 1)) {
      for (std::uint16_t index : bySingle_[byte]) {
        if (better(index)) best = index;
      }
    }
    if (at + 1 == text.size()) break;
    const std::uint32_t key = PairKey(text[at], text[at + 1]);
    if (!(pairBits_[key / 64] >> (key % 64) & 1)) continue;
    for (std::uint32_t i = pairStart_[key]; i < pairStart_[key + 1]; ++i) {
      const std::uint16_t index = byPair_[i];
      if (better(index) && text.substr(at).starts_with(table_.entries[index].pattern.View())) {
        best = index;
      }
    }
  }
  return best;
}

}  // namespace door
