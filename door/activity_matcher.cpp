#include "door/activity_matcher.h"

#include <algorithm>
#include <utility>

namespace door {
namespace {

constexpr std::size_t kPairs = 1 << 16;

std::uint32_t PairKey(char a, char b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 8 |
         static_cast<unsigned char>(b);
}

}  // namespace

ActivityMatcher::ActivityMatcher(const ActivityTable& table)
    : table_(table), pairStart_(kPairs + 1, 0), bySingle_(256), pairBits_(kPairs / 64, 0) {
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
