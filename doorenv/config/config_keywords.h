#pragma once
// The keyword texts the configuration reader knows, in slot order: the
// configuration keywords, the custom information file's line keywords and the
// colour words.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"

namespace doorenv {

enum ConfigKeyword : std::size_t {
  kKeyNode,
  kKeyBBSDir,
  kKeyDoorDir,
  kKeyLogFileName,
  kKeyDisableLogging,
  kKeySundayPagingHours,
  kKeyMondayPagingHours,
  kKeyTuesdayPagingHours,
  kKeyWednesdayPagingHours,
  kKeyThursdayPagingHours,
  kKeyFridayPagingHours,
  kKeySaturdayPagingHours,
  kKeyMaximumDoorTime,
  kKeySysopName,
  kKeySystemName,
  kKeySwappingDisable,
  kKeySwappingDir,
  kKeySwappingNoEMS,
  kKeyLockedBPS,
  kKeySerialPort,
  kKeyCustomFileName,
  kKeyCustomFileLine,
  kKeyInactivityTimeout,
  kKeyPageDuration,
  kKeyChatUserColour,
  kKeyChatSysopColour,
  kKeyFileListTitleColour,
  kKeyFileListNameColour,
  kKeyFileListSizeColour,
  kKeyFileListDescriptionColour,
  kKeyFileListOfflineColour,
  kKeyPersonality,
  kKeyNoFossil,
  kKeyPortAddress,
  kKeyPortIRQ,
  kKeyReceiveBuffer,
  kKeyTransmitBuffer,
  kKeyPagePromptColour,
  kKeyLocalMode,
  kKeyPopupMenuTitleColour,
  kKeyPopupMenuBorderColour,
  kKeyPopupMenuTextColour,
  kKeyPopupMenuKeyColour,
  kKeyPopupMenuHighlightColour,
  kKeyPopupMenuHighKeyColour,
  kKeyNoFIFO,
  kKeyFIFOTriggerSize,
};

// What the next line of a custom information file holds.
enum LineKeyword : std::size_t {
  kLineIgnore,
  kLineComPort,
  kLineFossilPort,
  kLineModemBPS,
  kLineLocalMode,
  kLineUserName,
  kLineUserFirstName,
  kLineUserLastName,
  kLineAlias,
  kLineHoursLeft,
  kLineMinutesLeft,
  kLineSecondsLeft,
  kLineANSI,
  kLineAVATAR,
  kLinePagePausing,
  kLineScreenLength,
  kLineScreenClearing,
  kLineSecurity,
  kLineCity,
  kLineNode,
  kLineSysopName,
  kLineSysopFirstName,
  kLineSysopLastName,
  kLineSystemName,
  kLineRIP,
};

enum ColourWord : std::size_t {
  kColourBlack,
  kColourBlue,
  kColourGreen,
  kColourCyan,
  kColourRed,
  kColourMagenta,
  kColourYellow,
  kColourWhite,
  kColourBrown,
  kColourGrey,
  kColourBright,
  kColourFlashing,
};

// The built-in texts, indexed by the enums above.
extern const std::array<std::string_view, kConfigKeywordCount> kBuiltInConfigKeywords;
extern const std::array<std::string_view, kLineKeywordCount> kBuiltInLineKeywords;
extern const std::array<std::string_view, kColourWordCount> kBuiltInColourWords;

// Gives every empty keyword slot of the three tables its built-in text.
void FillKeywordSlots(DoorContext& door);

// The slot whose text equals the word, if any.
template <std::size_t N>
std::optional<std::size_t> FindKeyword(const std::array<FixedText<32>, N>& slots,
                                       std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (slots[i] == word) return i;
  }
  return std::nullopt;
}

}  // namespace doorenv
