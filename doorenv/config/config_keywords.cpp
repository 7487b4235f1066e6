/*
 * Gives the session's empty keyword slots their built-in texts, pairing each slot with the table
 * row of the same index.
 */
#include "doorenv/config/config_keywords.h"

namespace doorenv {
namespace {

template <typename Row, std::size_t N>
void Fill(std::array<FixedText<kKeywordLength>, N>& slots, std::span<const Row, N> table) {
  for (std::size_t i = 0; i < N; ++i) {
    // Texts already set are kept, so a second call changes nothing.
    if (slots[i].Empty()) slots[i] = table[i].text;
  }
}

}  // namespace

void FillKeywordSlots(DoorContext& door) {
  Fill(door.ConfigKeywords, ConfigKeywordTable());
  Fill(door.LineKeywords, LineKeywordTable());
  Fill(door.ColourWords, ColourWordTable());
}

}  // namespace doorenv
