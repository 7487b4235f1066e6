#pragma once
// Colour values of the configuration file and the colour fields' defaults.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "doorenv/config/config_keywords.h"
#include "doorenv/context/door_context.h"

namespace doorenv {

// Reads words such as "BRIGHT WHITE ON BLUE" into a PC attribute byte: the
// first colour word is the foreground, each later one the background, BRIGHT
// and FLASHING set their bits, other words are ignored. Nothing gives 0x07.
std::uint8_t ParseColour(std::string_view text,
                         const std::array<FixedText<kKeywordLength>, kColourWordCount>& words);

// The same with the built-in colour words.
std::uint8_t ParseColour(std::string_view text);

// One colour setting: its keyword, its field and the colour it takes when
// the field is 0 (from the keyword table's colour rows).
struct ColourSetting {
  ConfigKeyword keyword;
  std::uint8_t DoorContext::*field;
  std::uint8_t fallback;
};

std::span<const ColourSetting> ColourSettings();

// Replaces every colour field that is 0 with its default.
void ApplyColourDefaults(DoorContext& door);

}  // namespace doorenv
