/*
 * Numbers the configuration keywords so that one index serves the enum, the built-in texts and the
 * session's own keyword slots. The reader finds the slot by its text and then picks the effect by
 * its number, so renaming a text does not change what the keyword does.
 */
#pragma once
// The configuration file's keywords, in slot order.

#include <array>
#include <cstddef>
#include <string_view>

#include "doorenv/door_context.h"

namespace doorenv {

// Unscoped, so a value works directly as an array index. A new entry needs its text at the same
// place in kBuiltInConfigKeywords.
enum ConfigKeyword : std::size_t {
  kKeyNode,
  kKeyBBSDir,
  kKeyDoorDir,
  kKeyLogFileName,
  kKeyDisableLogging,
  // The seven days run on from Sunday as tm_wday does: Wednesday is 5 + 3 = 8.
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

// The built-in keyword texts, indexed by ConfigKeyword.
extern const std::array<std::string_view, kConfigKeywordCount> kBuiltInConfigKeywords;

// Gives every empty keyword slot of the session its built-in text.
void FillKeywordSlots(DoorContext& door);

}  // namespace doorenv
