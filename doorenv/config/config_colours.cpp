/*
 * Turns colour words into PC attribute bytes and gives unset colour fields their defaults.
 * ParseColour splits the text at blanks, looks each word up in the caller's word slots and uses
 * the slot found as an index into kColourWords for the code or bit, so a session can rename a word
 * without changing its meaning. Defaults come from the colour rows of ConfigKeywordTable, with 0
 * standing for a field not set. They belong after the configuration lines, since a later BLACK
 * would store 0 again.
 */
#include "doorenv/config/config_colours.h"

#include <string>
#include <vector>

#include "platform/text_case.h"

namespace doorenv {
namespace {

constexpr std::size_t kWordCut = 39;
constexpr std::uint8_t kPlainColour = 0x07;
constexpr std::uint8_t kBrightBit = 0x08;
constexpr std::uint8_t kFlashingBit = 0x80;

constexpr ColourWordRow kColourWords[] = {
    {kColourBlack, "BLACK", {.code = 0}},
    {kColourBlue, "BLUE", {.code = 1}},
    {kColourGreen, "GREEN", {.code = 2}},
    {kColourCyan, "CYAN", {.code = 3}},
    {kColourRed, "RED", {.code = 4}},
    {kColourMagenta, "MAGENTA", {.code = 5}},
    {kColourYellow, "YELLOW", {.code = 6}},
    {kColourWhite, "WHITE", {.code = 7}},
    {kColourBrown, "BROWN", {.code = 6}},  // the same as YELLOW
    {kColourGrey, "GREY", {.code = 7}},    // the same as WHITE
    {kColourBright, "BRIGHT", {.bit = kBrightBit}},
    {kColourFlashing, "FLASHING", {.bit = kFlashingBit}},
};
static_assert(HasEverySlotOnce(kColourWords, kColourWordCount),
              "one row per colour word slot, in slot order");

const std::array<FixedText<kKeywordLength>, kColourWordCount>& BuiltInColourWords() {
  static const auto words = [] {
    std::array<FixedText<kKeywordLength>, kColourWordCount> slots{};
    for (std::size_t i = 0; i < kColourWordCount; ++i) slots[i] = kColourWords[i].text;
    return slots;
  }();
  return words;
}

// The colour keywords' settings, as the keyword table gives them.
const std::vector<ColourSetting>& Settings() {
  // Built on the first call and kept from then on, so the span ColourSettings returns stays valid.
  static const auto settings = [] {
    std::vector<ColourSetting> found;
    for (const auto& row : ConfigKeywordTable()) {
      if (row.effect.kind != ConfigValue::kColour) continue;
      found.push_back({row.slot, row.effect.colour, row.effect.fallback});
    }
    return found;
  }();
  return settings;
}

}  // namespace

std::uint8_t ParseColour(std::string_view text,
                         const std::array<FixedText<kKeywordLength>, kColourWordCount>& words) {
  std::uint8_t attribute = kPlainColour;
  bool foregroundTaken = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end == i) break;
    // Upper case lets "bright" match BRIGHT. At most 39 characters are compared, yet i moves past
    // the whole word.
    const std::string word = platform::UpperCase(text.substr(i, std::min(end - i, kWordCut)));
    i = end;
    const auto found = FindKeyword(words, word);
    if (!found) continue;  // "ON" and the like
    const ColourEffect& effect = kColourWords[*found].effect;
    if (effect.bit != 0) {
      attribute |= effect.bit;
    } else if (!foregroundTaken) {
      // Clears just the low three bits, so a BRIGHT or FLASHING read earlier survives: FLASHING
      // BRIGHT RED goes 0x07, 0x87, 0x8F, 0x8C.
      attribute = static_cast<std::uint8_t>((attribute & ~0x07) | effect.code);
      foregroundTaken = true;
    } else {
      // The code goes to bits 4 to 6, replacing an earlier background: WHITE ON RED ON BLUE goes
      // 0x07, 0x47, 0x17.
      attribute = static_cast<std::uint8_t>((attribute & ~0x70) | effect.code << 4);
    }
  }
  return attribute;
}

std::uint8_t ParseColour(std::string_view text) {
  return ParseColour(text, BuiltInColourWords());
}

std::span<const ColourWordRow, kColourWordCount> ColourWordTable() {
  return std::span<const ColourWordRow, kColourWordCount>(kColourWords);
}

std::span<const ColourSetting> ColourSettings() {
  return Settings();
}

void ApplyColourDefaults(DoorContext& door) {
  for (const auto& row : ConfigKeywordTable()) {
    const KeywordEffect& effect = row.effect;
    // BLACK ON BLACK also parses to 0, so it takes the fallback like a field never set.
    if (effect.kind == ConfigValue::kColour && door.*effect.colour == 0) {
      door.*effect.colour = effect.fallback;
    }
  }
}

}  // namespace doorenv
