// What each configuration keyword does with its value, one row per slot.

#include <type_traits>
#include <utility>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/config/config_values.h"
#include "doorenv/config/door_dir.h"

namespace doorenv {
namespace {

using KeywordEffect = void (*)(DoorContext&, ConfigReaderState&, std::string_view value);

// The member's plain type. Member access on an lvalue yields a reference, which has to be stripped
// before the type can serve in a cast or for kCapacity.
template <auto Member>
using FieldType = std::remove_reference_t<decltype(std::declval<DoorContext&>().*Member)>;

// A number stored in the field's width (its low bits).
template <auto Member>
void Number(DoorContext& d, ConfigReaderState&, std::string_view v) {
  // In an 8-bit field a parsed 300 is kept as 44 (300 - 256).
  d.*Member = static_cast<FieldType<Member>>(ParseNumber(v));
}

// A text cut to its field.
template <auto Member>
void Text(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.*Member = v;
}

// A path that does not fit its field would name another place: such a line
// is passed over rather than cut.
template <auto Member>
void PathText(DoorContext& d, ConfigReaderState&, std::string_view v) {
  // A path of exactly kCapacity characters still fits. A longer one leaves the field with the
  // value it had.
  if (v.size() <= FieldType<Member>::kCapacity) d.*Member = v;
}

// The keyword alone switches the option on, whatever follows it.
template <auto Member>
void Flag(DoorContext& d, ConfigReaderState&, std::string_view) {
  d.*Member = 1;
}

// Matches against the session's own colour words, so the slots must be filled before the first
// colour line is read. A result of 0 is later replaced by ApplyColourDefaults.
template <auto Member>
void Colour(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.*Member = ParseColour(v, d.ColourWords);
}

// Only the line for the weekday on which reading began counts.
template <int Weekday>
void PagingHours(DoorContext&, ConfigReaderState& s, std::string_view v) {
  // tm_wday counts from 0 for Sunday, as the table's template arguments do: on a Wednesday only
  // PagingHours<3> gets past this test, and the other days' lines leave the pending hours alone.
  if (s.startedAt.tm_wday != Weekday) return;
  s.pending.pagingStart = MinutesOfDay(ParseTimeFields(v));
  s.pending.pagingEnd = MinutesOfDay(ParseTimeFields(v));
}

// The flag is set even for an empty value, which tells a name configured as empty from one not
// configured at all.
void SysopName(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.ConfiguredSysopName = v;
  d.ConfiguredSysopNameGiven = true;
}

void SystemName(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.ConfiguredSystemName = v;
  d.ConfiguredSystemNameGiven = true;
}

// Nothing changes directory here: the normalised path waits in the pending settings. The length
// test comes first, so a path of 80 characters neither saves the start directory nor replaces a
// path from an earlier line.
void DoorDir(DoorContext& d, ConfigReaderState& s, std::string_view v) {
  std::string dir = NormaliseDoorDir(v);
  if (dir.size() > 79) return;  // as PathText: a cut path is another directory
  SaveStartDir(d);
  s.pending.doorDir = std::move(dir);
}

void InactivityTimeout(DoorContext&, ConfigReaderState& s, std::string_view v) {
  // The cast keeps the low 16 bits, so a parsed 40000 turns into -25536 and the next line holds it
  // as 0. A parsed 70000 becomes 4464.
  const auto seconds = static_cast<std::int16_t>(ParseNumber(v));
  s.pending.inactivityTimeout = seconds < 0 ? std::int16_t{0} : seconds;
}

void PageDuration(DoorContext&, ConfigReaderState& s, std::string_view v) {
  // Keeps the low 8 bits: a parsed 256 is held as 0.
  s.pending.pageDuration = static_cast<std::uint8_t>(ParseNumber(v));
}

// The digits are read as hexadecimal, so "300" means 768.
void PortAddress(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.PortAddress = ParseHex(v);
}

// Works on the same s.custom as CustomFileLine, so the order of the configuration lines matters:
// the file is named first, then its lines are described one by one.
void CustomFileName(DoorContext& d, ConfigReaderState& s, std::string_view v) {
  OpenCustomInfoFile(d, s.custom, v);
}

void CustomFileLine(DoorContext& d, ConfigReaderState& s, std::string_view v) {
  ReadCustomInfoLine(d, s.custom, v);
}

// The slot repeats the row's index, so that InSlotOrder can compare the two; the call itself goes
// by index alone.
struct KeywordRow {
  ConfigKeyword slot;
  KeywordEffect effect;
};

using D = DoorContext;

// Function templates are instantiated here once per field, which gives each row a plain function
// pointer with the common signature. Rows follow the order of the ConfigKeyword enum.
constexpr KeywordRow kKeywordEffects[] = {
    {kKeyNode, Number<&D::ConfiguredNode>},
    {kKeyBBSDir, PathText<&D::BBSDir>},
    {kKeyDoorDir, DoorDir},
    {kKeyLogFileName, PathText<&D::LogFileName>},
    {kKeyDisableLogging, Flag<&D::DisableLogging>},
    {kKeySundayPagingHours, PagingHours<0>},
    {kKeyMondayPagingHours, PagingHours<1>},
    {kKeyTuesdayPagingHours, PagingHours<2>},
    {kKeyWednesdayPagingHours, PagingHours<3>},
    {kKeyThursdayPagingHours, PagingHours<4>},
    {kKeyFridayPagingHours, PagingHours<5>},
    {kKeySaturdayPagingHours, PagingHours<6>},
    {kKeyMaximumDoorTime, Number<&D::MaximumDoorTime>},
    {kKeySysopName, SysopName},
    {kKeySystemName, SystemName},
    {kKeySwappingDisable, Flag<&D::SwappingDisable>},
    {kKeySwappingDir, Text<&D::SwappingDir>},
    {kKeySwappingNoEMS, Flag<&D::SwappingNoEMS>},
    {kKeyLockedBPS, Number<&D::LockedBPS>},
    {kKeySerialPort, Number<&D::SerialPort>},
    {kKeyCustomFileName, CustomFileName},
    {kKeyCustomFileLine, CustomFileLine},
    {kKeyInactivityTimeout, InactivityTimeout},
    {kKeyPageDuration, PageDuration},
    {kKeyChatUserColour, Colour<&D::ChatUserColour>},
    {kKeyChatSysopColour, Colour<&D::ChatSysopColour>},
    {kKeyFileListTitleColour, Colour<&D::FileListTitleColour>},
    {kKeyFileListNameColour, Colour<&D::FileListNameColour>},
    {kKeyFileListSizeColour, Colour<&D::FileListSizeColour>},
    {kKeyFileListDescriptionColour, Colour<&D::FileListDescriptionColour>},
    {kKeyFileListOfflineColour, Colour<&D::FileListOfflineColour>},
    {kKeyPersonality, Text<&D::Personality>},
    {kKeyNoFossil, Flag<&D::NoFossil>},
    {kKeyPortAddress, PortAddress},
    {kKeyPortIRQ, Number<&D::PortIRQ>},
    {kKeyReceiveBuffer, Number<&D::ReceiveBuffer>},
    {kKeyTransmitBuffer, Number<&D::TransmitBuffer>},
    {kKeyPagePromptColour, Colour<&D::PagePromptColour>},
    {kKeyLocalMode, Flag<&D::LocalMode>},
    {kKeyPopupMenuTitleColour, Colour<&D::PopupMenuTitleColour>},
    {kKeyPopupMenuBorderColour, Colour<&D::PopupMenuBorderColour>},
    {kKeyPopupMenuTextColour, Colour<&D::PopupMenuTextColour>},
    {kKeyPopupMenuKeyColour, Colour<&D::PopupMenuKeyColour>},
    {kKeyPopupMenuHighlightColour, Colour<&D::PopupMenuHighlightColour>},
    {kKeyPopupMenuHighKeyColour, Colour<&D::PopupMenuHighKeyColour>},
    {kKeyNoFIFO, Flag<&D::NoFIFO>},
    {kKeyFIFOTriggerSize, Number<&D::FIFOTriggerSize>},
};

// Compares each row's slot with its index, then the number of rows with the number of slots, since
// the loop by itself says nothing about the table's length.
constexpr bool InSlotOrder() {
  for (std::size_t i = 0; i < std::size(kKeywordEffects); ++i) {
    if (kKeywordEffects[i].slot != i) return false;
  }
  return std::size(kKeywordEffects) == kConfigKeywordCount;
}
static_assert(InSlotOrder(), "one effect per keyword slot, in slot order");

}  // namespace

void ApplyConfigKeyword(DoorContext& door, ConfigReaderState& state, std::size_t slot,
                        std::string_view value) {
  // A slot past the table is ignored, so a caller may pass an index without checking it first.
  if (slot < std::size(kKeywordEffects)) kKeywordEffects[slot].effect(door, state, value);
}

}  // namespace doorenv
