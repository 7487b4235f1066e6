// The configuration keywords: each slot's built-in text, what it does with
// its value and where the value is held.

#include <type_traits>
#include <utility>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/config/config_values.h"
#include "doorenv/config/door_dir.h"

namespace doorenv {
namespace {

// Serves the setters for their casts and the effect templates for kCapacity, so a field whose
// width or length changes in DoorContext needs no change here.
template <auto Member>
using FieldType = std::remove_reference_t<decltype(std::declval<DoorContext&>().*Member)>;

// Widening to 64 bits lets fields of different widths share the one signature of
// KeywordEffect::number.
template <auto Member>
std::int64_t HeldNumber(const DoorContext& d, const ConfigReaderState&) {
  return d.*Member;
}

// Returns a string of its own rather than a view, so the result does not change when a later line
// sets the field again.
template <auto Member>
std::optional<std::string> HeldText(const DoorContext& d, const ConfigReaderState&) {
  return (d.*Member).Str();
}

// A number stored in the field's width (its low bits).
template <auto Member>
void SetNumber(DoorContext& d, ConfigReaderState&, std::string_view v) {
  // A field of 16 bits would keep a parsed 65537 as 1. HeldNumber reads the field back, so it
  // reports that 1 and not the number written in the line.
  d.*Member = static_cast<FieldType<Member>>(ParseNumber(v));
}

template <auto Member>
void SetText(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.*Member = v;
}

// A path that does not fit its field would name another place: such a line
// is passed over rather than cut.
template <auto Member>
void SetPath(DoorContext& d, ConfigReaderState&, std::string_view v) {
  // When the line is passed over, HeldText still gives the earlier path. The effect's capacity is
  // this same limit, so a reader of the table can tell that the value was too long.
  if (v.size() <= FieldType<Member>::kCapacity) d.*Member = v;
}

// The value has no name because it is not looked at: even "NoFIFO 0" switches the option on. No
// row of the table sets such a field back to 0.
template <auto Member>
void SetSwitch(DoorContext& d, ConfigReaderState&, std::string_view) {
  d.*Member = 1;
}

// The words come from the session and not from the built-in list, so FillKeywordSlots has to run
// before colour lines are applied. With empty slots no colour name would be found and the result
// would be 0x07.
template <auto Member>
void SetColour(DoorContext& d, ConfigReaderState&, std::string_view v) {
  d.*Member = ParseColour(v, d.ColourWords);
}

// Only the line for the weekday on which reading began counts.
template <int Weekday>
void SetPagingHours(DoorContext&, ConfigReaderState& s, std::string_view v) {
  // Returning before any assignment keeps today's hours whatever the order of the seven lines.
  // With tm_wday at 0 the Sunday row alone stores something.
  if (s.startedAt.tm_wday != Weekday) return;
  s.pending.pagingStart = MinutesOfDay(ParseTimeFields(v));
  s.pending.pagingEnd = MinutesOfDay(ParseTimeFields(v));
}

// Setter and getter are made from the same Member, so they cannot drift apart. Members of
// KeywordEffect not named here keep their defaults, which leaves text null: code that reads a row
// has to choose between number and text by its kind.
template <auto Member>
constexpr KeywordEffect Number{
    .kind = ConfigValue::kNumber, .apply = SetNumber<Member>, .number = HeldNumber<Member>};

// The capacity is published because SetText cuts silently: comparing it with the length of the
// value shows whether the field holds the whole text.
template <auto Member>
constexpr KeywordEffect Text{.kind = ConfigValue::kText,
                             .apply = SetText<Member>,
                             .text = HeldText<Member>,
                             .capacity = FieldType<Member>::kCapacity};

// Differs from Text in what happens past the capacity: the line is dropped instead of the value
// being cut. The kind tells the two apart for a reader of the table.
template <auto Member>
constexpr KeywordEffect Path{.kind = ConfigValue::kPath,
                             .apply = SetPath<Member>,
                             .text = HeldText<Member>,
                             .capacity = FieldType<Member>::kCapacity};

// The number held is 1 once the line has been applied.
template <auto Member>
constexpr KeywordEffect Switch{
    .kind = ConfigValue::kSwitch, .apply = SetSwitch<Member>, .number = HeldNumber<Member>};

// A colour field; 0 (black on black) takes the fallback at start-up.
template <auto Member, std::uint8_t Fallback>
constexpr KeywordEffect Colour{.kind = ConfigValue::kColour,
                               .apply = SetColour<Member>,
                               .number = HeldNumber<Member>,
                               .colour = Member,
                               .fallback = Fallback};

// The weekday is given twice, inside the function and as data, because a function pointer does not
// reveal its template argument. Both getters stay null, so the hours cannot be read back through
// the row.
template <int Weekday>
constexpr KeywordEffect PagingHours{
    .kind = ConfigValue::kPagingHours, .apply = SetPagingHours<Weekday>, .weekday = Weekday};

// The configuration's names win over the drop file's, even when empty.
template <auto Name, auto Given>
void SetName(DoorContext& d, ConfigReaderState& s, std::string_view v) {
  SetText<Name>(d, s, v);
  // Set after every such line, with no look at the text, so that an empty name still counts as
  // given.
  d.*Given = true;
}

// Takes two members that must belong together: the name's text field and the flag that says it was
// configured. As the kind is kText, a name too long for its field is cut and still counts as
// given.
template <auto Name, auto Given>
constexpr KeywordEffect GivenName{.kind = ConfigValue::kText,
                                  .apply = SetName<Name, Given>,
                                  .text = HeldText<Name>,
                                  .capacity = FieldType<Name>::kCapacity};

// The path is kept in the reader's pending settings and not in DoorContext, so the getter reads it
// from there and gives nothing until a line has been accepted.
constexpr KeywordEffect kDoorDir{
    .kind = ConfigValue::kDirectory,
    .apply =
        [](DoorContext& d, ConfigReaderState& s, std::string_view v) {
          // Normalising comes before the length test, so the limit applies to the path as it will
          // be used and not as it was typed.
          std::string dir = NormaliseDoorDir(v);
          if (dir.size() > kDoorDirLength) return;  // as SetPath: a cut path is another place
          // Reached only for an accepted path: a line that is passed over leaves the saved start
          // directory and the pending path untouched.
          SaveStartDir(d);
          s.pending.doorDir = std::move(dir);
        },
    .text = [](const DoorContext&, const ConfigReaderState& s) { return s.pending.doorDir; },
    .capacity = kDoorDirLength};

// Held in 16 bits with negative values raised to 0. A parsed 32767 stays as it is, while 32768
// wraps to -32768 and ends as 0.
constexpr KeywordEffect kInactivityTimeout{
    .kind = ConfigValue::kSeconds,
    .apply =
        [](DoorContext&, ConfigReaderState& s, std::string_view v) {
          const auto seconds = static_cast<std::int16_t>(ParseNumber(v));
          s.pending.inactivityTimeout = seconds < 0 ? std::int16_t{0} : seconds;
        },
    .number = [](const DoorContext&, const ConfigReaderState& s) -> std::int64_t {
      // A timeout never given and one given as 0 both read as 0 here. The lambda needs its
      // explicit return type, since value_or alone would yield the narrower stored type and the
      // lambda would not convert to the function pointer.
      return s.pending.inactivityTimeout.value_or(0);
    }};

// Has its own setter and getter because the value lives in the pending settings, which the
// templates over DoorContext members cannot reach.
constexpr KeywordEffect kPageDuration{
    .kind = ConfigValue::kNumber,
    .apply =
        [](DoorContext&, ConfigReaderState& s, std::string_view v) {
          // One byte wide, so 255 is the longest duration held and a parsed 260 becomes 4.
          s.pending.pageDuration = static_cast<std::uint8_t>(ParseNumber(v));
        },
    .number = [](const DoorContext&, const ConfigReaderState& s) -> std::int64_t {
      return s.pending.pageDuration.value_or(0);
    }};

// Only the reading is hexadecimal. The getter gives a plain number, and the kind tells whoever
// shows it which base the line used.
constexpr KeywordEffect kPortAddress{
    .kind = ConfigValue::kHexNumber,
    .apply = [](DoorContext& d, ConfigReaderState&,
                std::string_view v) { d.PortAddress = ParseHex(v); },
    .number = HeldNumber<&DoorContext::PortAddress>};

// Stores and reads like any Number. The kind of its own marks that the value has a valid range,
// which is not applied here: the field holds what was parsed, even when that means no limit.
constexpr KeywordEffect kMaximumDoorTime{.kind = ConfigValue::kMinutesLimit,
                                         .apply = SetNumber<&DoorContext::MaximumDoorTime>,
                                         .number = HeldNumber<&DoorContext::MaximumDoorTime>};

// Opens the file into s.custom, where kCustomFileLine continues from. Neither row has a getter, so
// number and text must not be called for these two kinds.
constexpr KeywordEffect kCustomFileName{
    .kind = ConfigValue::kCustomFile,
    .apply = [](DoorContext& d, ConfigReaderState& s, std::string_view v) {
      OpenCustomInfoFile(d, s.custom, v);
    }};

constexpr KeywordEffect kCustomFileLine{
    .kind = ConfigValue::kCustomLine,
    .apply = [](DoorContext& d, ConfigReaderState& s, std::string_view v) {
      ReadCustomInfoLine(d, s.custom, v);
    }};

// Has no "{}", as a switch has no value worth showing once it is on.
constexpr std::string_view kNoEffect = "on: no effect on Linux";
constexpr std::string_view kSerialOnly =
    "{} (a serial-port setting: no effect on a door on standard input)";
constexpr std::string_view kStoredOnly = "{} (stored only)";
// Shared by the seven weekday rows, of which one at most takes effect in a run.
constexpr std::string_view kTodaysHours = "today's paging hours {} (stored only)";

using D = DoorContext;

// A keyword is added in step with the ConfigKeyword enum and its count, at the same position.
// Colour rows leave the last column empty, so the value is shown alone. The text is the built-in
// spelling and fills a slot only where the session has none, so the effect must depend on the slot
// and never on the text.
constexpr ConfigKeywordRow kConfigKeywords[] = {
    {kKeyNode, "Node", Number<&D::ConfiguredNode>, "node {} (the TASK variable, when set, wins)"},
    {kKeyBBSDir, "BBSDir", Path<&D::BBSDir>, "the drop file and SYSDAT2.DAT in {}"},
    {kKeyDoorDir, "DoorDir", kDoorDir, "after start-up the door changes into {}"},
    {kKeyLogFileName, "LogFileName", Path<&D::LogFileName>, "{} (stored; the door writes no log)"},
    {kKeyDisableLogging, "DisableLogging", Switch<&D::DisableLogging>, kNoEffect},
    {kKeySundayPagingHours, "SundayPagingHours", PagingHours<0>, kTodaysHours},
    {kKeyMondayPagingHours, "MondayPagingHours", PagingHours<1>, kTodaysHours},
    {kKeyTuesdayPagingHours, "TuesdayPagingHours", PagingHours<2>, kTodaysHours},
    {kKeyWednesdayPagingHours, "WednesdayPagingHours", PagingHours<3>, kTodaysHours},
    {kKeyThursdayPagingHours, "ThursdayPagingHours", PagingHours<4>, kTodaysHours},
    {kKeyFridayPagingHours, "FridayPagingHours", PagingHours<5>, kTodaysHours},
    {kKeySaturdayPagingHours, "SaturdayPagingHours", PagingHours<6>, kTodaysHours},
    {kKeyMaximumDoorTime, "MaximumDoorTime", kMaximumDoorTime, "{} minutes at most in the door"},
    {kKeySysopName, "SysopName", GivenName<&D::ConfiguredSysopName, &D::ConfiguredSysopNameGiven>,
     "{}, over the drop file's"},
    {kKeySystemName, "SystemName",
     GivenName<&D::ConfiguredSystemName, &D::ConfiguredSystemNameGiven>,
     "{}, over the drop file's"},
    {kKeySwappingDisable, "SwappingDisable", Switch<&D::SwappingDisable>, kNoEffect},
    {kKeySwappingDir, "SwappingDir", Text<&D::SwappingDir>, kStoredOnly},
    {kKeySwappingNoEMS, "SwappingNoEMS", Switch<&D::SwappingNoEMS>, kNoEffect},
    {kKeyLockedBPS, "LockedBPS", Number<&D::LockedBPS>, kSerialOnly},
    {kKeySerialPort, "SerialPort", Number<&D::SerialPort>, kSerialOnly},
    {kKeyCustomFileName, "CustomFileName", kCustomFileName,
     "custom information file {}: no other drop file is read"},
    {kKeyCustomFileLine, "CustomFileLine", kCustomFileLine, "the custom file's next line, as {}"},
    {kKeyInactivityTimeout, "InactivityTimeout", kInactivityTimeout,
     "{} seconds without a key end the session"},
    {kKeyPageDuration, "PageDuration", kPageDuration, kStoredOnly},
    {kKeyChatUserColour, "ChatUserColour", Colour<&D::ChatUserColour, 0x0F>, {}},
    {kKeyChatSysopColour, "ChatSysopColour", Colour<&D::ChatSysopColour, 0x0C>, {}},
    {kKeyFileListTitleColour, "FileListTitleColour", Colour<&D::FileListTitleColour, 0x0F>, {}},
    {kKeyFileListNameColour, "FileListNameColour", Colour<&D::FileListNameColour, 0x0E>, {}},
    {kKeyFileListSizeColour, "FileListSizeColour", Colour<&D::FileListSizeColour, 0x0D>, {}},
    {kKeyFileListDescriptionColour,
     "FileListDescriptionColour",
     Colour<&D::FileListDescriptionColour, 0x03>,
     {}},
    {kKeyFileListOfflineColour,
     "FileListOfflineColour",
     Colour<&D::FileListOfflineColour, 0x0C>,
     {}},
    {kKeyPersonality, "Personality", Text<&D::Personality>, kStoredOnly},
    {kKeyNoFossil, "NoFossil", Switch<&D::NoFossil>, kNoEffect},
    {kKeyPortAddress, "PortAddress", kPortAddress, kSerialOnly},
    {kKeyPortIRQ, "PortIRQ", Number<&D::PortIRQ>, kSerialOnly},
    {kKeyReceiveBuffer, "ReceiveBuffer", Number<&D::ReceiveBuffer>, kSerialOnly},
    {kKeyTransmitBuffer, "TransmitBuffer", Number<&D::TransmitBuffer>, kSerialOnly},
    {kKeyPagePromptColour, "PagePromptColour", Colour<&D::PagePromptColour, 0x0F>, {}},
    {kKeyLocalMode, "LocalMode", Switch<&D::LocalMode>,
     "on: a local session, no drop file is read"},
    {kKeyPopupMenuTitleColour, "PopupMenuTitleColour", Colour<&D::PopupMenuTitleColour, 0x74>, {}},
    {kKeyPopupMenuBorderColour,
     "PopupMenuBorderColour",
     Colour<&D::PopupMenuBorderColour, 0x70>,
     {}},
    {kKeyPopupMenuTextColour, "PopupMenuTextColour", Colour<&D::PopupMenuTextColour, 0x70>, {}},
    {kKeyPopupMenuKeyColour, "PopupMenuKeyColour", Colour<&D::PopupMenuKeyColour, 0x7F>, {}},
    {kKeyPopupMenuHighlightColour,
     "PopupMenuHighlightColour",
     Colour<&D::PopupMenuHighlightColour, 0x07>,
     {}},
    {kKeyPopupMenuHighKeyColour,
     "PopupMenuHighKeyColour",
     Colour<&D::PopupMenuHighKeyColour, 0x0F>,
     {}},
    {kKeyNoFIFO, "NoFIFO", Switch<&D::NoFIFO>, kNoEffect},
    {kKeyFIFOTriggerSize, "FIFOTriggerSize", Number<&D::FIFOTriggerSize>, kSerialOnly},
    {kKeyNoLiveScreen, "NoLiveScreen", Switch<&D::NoLiveScreen>,
     "on: the node rows and the page row are drawn once, at start"},
};
// ApplyConfigKeyword finds a row by index alone, so two rows swapped would run each other's
// effects with nothing to notice it at run time.
static_assert(HasEverySlotOnce(kConfigKeywords, kConfigKeywordCount),
              "one row per configuration keyword slot, in slot order");

}  // namespace

// The extent is part of the type, so FillKeywordSlots can only pair the table with an array of the
// same length. The rows are compile-time constants, so the span may be kept and the table read at
// any time, even during static initialisation.
std::span<const ConfigKeywordRow, kConfigKeywordCount> ConfigKeywordTable() {
  return std::span<const ConfigKeywordRow, kConfigKeywordCount>(kConfigKeywords);
}

// The effect writes either to a field of door or to the pending part of state, so both must live
// through the whole reading. Lines apply in the order of the calls, and for most keywords a
// repeated line replaces the earlier value.
void ApplyConfigKeyword(DoorContext& door, ConfigReaderState& state, std::size_t slot,
                        std::string_view value) {
  // The bound is tested before the table is touched, so an unknown slot does nothing.
  if (slot < kConfigKeywordCount) kConfigKeywords[slot].effect.apply(door, state, value);
}

}  // namespace doorenv
