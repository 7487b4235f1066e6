#pragma once
// The keywords the configuration reader knows, as tables in slot order: the
// configuration keywords, the custom information file's line keywords and the
// colour words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"

namespace doorenv {

// The longest text a keyword slot holds; a configuration line's keyword is
// cut to it before it is compared.
constexpr std::size_t kKeywordLength = decltype(DoorContext::ConfigKeywords)::value_type::kCapacity;

// The slots of the configuration keywords.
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
  kKeyNoLiveScreen,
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

// The three keyword tables, one row per slot in slot order: the slot, its
// built-in text and what the keyword does. Each table is checked when it is
// compiled (HasEverySlotOnce), so a row left out, given twice or out of place
// fails the build, and the checker (lkpcheck) words its account of a line
// from the same rows.

struct ConfigReaderState;

// How a configuration line's value is read.
enum class ConfigValue : std::uint8_t {
  kNumber,        // decimal digits, kept in the field's width
  kHexNumber,     // hexadecimal digits
  kText,          // a text, cut to its field
  kPath,          // a path; a line whose path does not fit its field is passed over
  kDirectory,     // DoorDir: changed into after start-up; too long, passed over
  kSwitch,        // the keyword alone switches the option on, whatever follows it
  kColour,        // colour words
  kPagingHours,   // start and end times, from the line of the day reading began on
  kSeconds,       // InactivityTimeout: 0 keeps the default
  kMinutesLimit,  // MaximumDoorTime: 1 to kMostDoorMinutes, else no limit
  kCustomFile,    // CustomFileName: the custom information file
  kCustomLine,    // CustomFileLine: a line keyword for the custom file's next line
};

// What a configuration keyword does: how its value is read, the effect, and
// where the value is held afterwards (made together from one field, so they
// cannot name different ones).
struct KeywordEffect {
  ConfigValue kind;
  void (*apply)(DoorContext&, ConfigReaderState&, std::string_view value);
  // The number held after the line (kNumber, kHexNumber, kColour, kSeconds,
  // kMinutesLimit).
  std::int64_t (*number)(const DoorContext&, const ConfigReaderState&) = nullptr;
  // The text held after the line (kText, kPath, kDirectory); nothing while
  // none is.
  std::optional<std::string> (*text)(const DoorContext&, const ConfigReaderState&) = nullptr;
  std::size_t capacity = 0;                     // kText, kPath, kDirectory: the longest
  int weekday = -1;                             // kPagingHours: 0 Sunday to 6 Saturday
  std::uint8_t DoorContext::*colour = nullptr;  // kColour: the field
  std::uint8_t fallback = 0;                    // kColour: taken when the field is 0
};

struct ConfigKeywordRow {
  ConfigKeyword slot;
  std::string_view text;  // the built-in keyword
  KeywordEffect effect;
  // What the door does with the value, in words for the checker; "{}" stands
  // for the value as held. Empty: the value alone.
  std::string_view use;
};

// One line of a custom information file.
using CustomLineEffect = void (*)(DoorContext&, std::string_view line);

struct LineKeywordRow {
  LineKeyword slot;
  std::string_view text;
  CustomLineEffect effect;
};

// A colour word either names a colour (its code, 0 to 7) or sets a bit.
struct ColourEffect {
  std::uint8_t code = 0;
  std::uint8_t bit = 0;  // not 0: BRIGHT or FLASHING, whatever the position
};

struct ColourWordRow {
  ColourWord slot;
  std::string_view text;
  ColourEffect effect;
};

std::span<const ConfigKeywordRow, kConfigKeywordCount> ConfigKeywordTable();
std::span<const LineKeywordRow, kLineKeywordCount> LineKeywordTable();
std::span<const ColourWordRow, kColourWordCount> ColourWordTable();

// True when the table holds one row for each of the slots, in slot order,
// each with a text of its own that fits a slot.
template <typename Row, std::size_t N>
constexpr bool HasEverySlotOnce(const Row (&table)[N], std::size_t slots) {
  if (N != slots) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].slot) != i) return false;
    if (table[i].text.empty() || table[i].text.size() > kKeywordLength) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (table[j].text == table[i].text) return false;
    }
  }
  return true;
}

// Gives every empty keyword slot of the three tables its built-in text.
void FillKeywordSlots(DoorContext& door);

// The slot whose text equals the word, if any.
template <std::size_t N>
std::optional<std::size_t> FindKeyword(const std::array<FixedText<kKeywordLength>, N>& slots,
                                       std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (slots[i] == word) return i;
  }
  return std::nullopt;
}

}  // namespace doorenv
