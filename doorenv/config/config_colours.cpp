#include "doorenv/config/config_colours.h"

#include <string>

#include "platform/text_case.h"

namespace doorenv {
namespace {

constexpr std::size_t kWordCut = 39;
constexpr std::uint8_t kPlainColour = 0x07;
constexpr std::uint8_t kBrightBit = 0x08;
constexpr std::uint8_t kFlashingBit = 0x80;

// The colour code of each of the ten colour words; BROWN and GREY repeat
// YELLOW and WHITE.
constexpr std::uint8_t kColourCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7};

const ColourSetting kColourSettings[] = {
    {kKeyChatSysopColour, &DoorContext::ChatSysopColour, 0x0C},
    {kKeyChatUserColour, &DoorContext::ChatUserColour, 0x0F},
    {kKeyFileListDescriptionColour, &DoorContext::FileListDescriptionColour, 0x03},
    {kKeyFileListNameColour, &DoorContext::FileListNameColour, 0x0E},
    {kKeyFileListOfflineColour, &DoorContext::FileListOfflineColour, 0x0C},
    {kKeyFileListSizeColour, &DoorContext::FileListSizeColour, 0x0D},
    {kKeyFileListTitleColour, &DoorContext::FileListTitleColour, 0x0F},
    {kKeyPagePromptColour, &DoorContext::PagePromptColour, 0x0F},
    {kKeyPopupMenuTitleColour, &DoorContext::PopupMenuTitleColour, 0x74},
    {kKeyPopupMenuBorderColour, &DoorContext::PopupMenuBorderColour, 0x70},
    {kKeyPopupMenuTextColour, &DoorContext::PopupMenuTextColour, 0x70},
    {kKeyPopupMenuKeyColour, &DoorContext::PopupMenuKeyColour, 0x7F},
    {kKeyPopupMenuHighlightColour, &DoorContext::PopupMenuHighlightColour, 0x07},
    {kKeyPopupMenuHighKeyColour, &DoorContext::PopupMenuHighKeyColour, 0x0F},
};

const std::array<FixedText<32>, kColourWordCount>& BuiltInColourWords() {
  static const auto words = [] {
    std::array<FixedText<32>, kColourWordCount> slots{};
    for (std::size_t i = 0; i < kColourWordCount; ++i) slots[i] = kBuiltInColourWords[i];
    return slots;
  }();
  return words;
}

}  // namespace

std::uint8_t ParseColour(std::string_view text,
                         const std::array<FixedText<32>, kColourWordCount>& words) {
  std::uint8_t attribute = kPlainColour;
  bool foregroundTaken = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end == i) break;
    const std::string word = platform::UpperCase(text.substr(i, std::min(end - i, kWordCut)));
    i = end;
    const auto found = FindKeyword(words, word);
    if (!found) continue;  // "ON" and the like
    if (*found == kColourBright) {
      attribute |= kBrightBit;
    } else if (*found == kColourFlashing) {
      attribute |= kFlashingBit;
    } else if (!foregroundTaken) {
      attribute = static_cast<std::uint8_t>((attribute & ~0x07) | kColourCodes[*found]);
      foregroundTaken = true;
    } else {
      attribute = static_cast<std::uint8_t>((attribute & ~0x70) | kColourCodes[*found] << 4);
    }
  }
  return attribute;
}

std::uint8_t ParseColour(std::string_view text) {
  return ParseColour(text, BuiltInColourWords());
}

std::span<const ColourSetting> ColourSettings() {
  return kColourSettings;
}

void ApplyColourDefaults(DoorContext& door) {
  for (const auto& setting : kColourSettings) {
    if (door.*setting.field == 0) door.*setting.field = setting.fallback;
  }
}

}  // namespace doorenv
