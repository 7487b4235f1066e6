/*
 * Fills the session from a file whose layout the configuration spells out, taking one of its lines
 * for each layout line. OpenCustomInfoFile finds and opens the file and sets starting values; from
 * then on ReadCustomInfoLine pulls the next line through CustomInfoFile and hands it to the table
 * row for its keyword. Nothing but the read position ties the two files together, so their lines
 * must be taken in step. A later line may add to or replace what an earlier one set.
 */
#include "doorenv/config/custom_info_file.h"

#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_values.h"
#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_text.h"
#include "platform/text_case.h"

namespace doorenv {
namespace {

constexpr std::size_t kCustomLineBound = 255;  // 254 characters and the terminator
constexpr std::uint8_t kClearsScreen = 0x02;   // UserAttributes bit

// Adds instead of setting, so hours, minutes and seconds lines build up one total; the cast keeps
// 16 bits.
void AddMinutes(DoorContext& d, int minutes) {
  d.TimeLeft = static_cast<std::int16_t>(d.TimeLeft + minutes);
}

// Whole-number division drops spare seconds: with seconds last, "1:05:90" gives 60 + 5 + 1 = 66
// and "659" gives 10.
int FieldsAsMinutes(std::string_view line, bool lastIsSeconds) {
  const TimeFields f = ParseTimeFields(line);
  const int a = f.numbers[0], b = f.numbers[1], c = f.numbers[2];
  // A third number is passed over here: "1:15:59" gives 75.
  if (!lastIsSeconds) return f.count >= 2 ? a * 60 + b : a;
  switch (f.count) {
    case 1:
      return a / 60;
    case 2:
      return a + b / 60;
    case 3:
      return a * 60 + b + c / 60;
    default:
      return 0;
  }
}

template <std::size_t N>
void AppendWord(FixedText<N>& to, std::string_view word) {
  // The space takes a place of its own, so a first name that nearly fills the field can leave no
  // room for the word.
  to.Append(" ");
  to.Append(word);
}

// The slot is the index into this array, so the order of the rows matters.
constexpr LineKeywordRow kLineKeywords[] = {
    {kLineIgnore, "Ignore", [](DoorContext&, std::string_view) {}},
    {kLineComPort, "ComPort",
     [](DoorContext& d, std::string_view l) {
       // Wider first: the lowest number, less one, would overflow an int.
       d.ComPort = static_cast<std::int8_t>(static_cast<std::int64_t>(ParseNumber(l)) - 1);
     }},
    {kLineFossilPort, "FossilPort",
     [](DoorContext& d, std::string_view l) {
       // Taken as it stands, while a ComPort line counts from one: "2" gives 2 here and 1 there.
       d.ComPort = static_cast<std::int8_t>(ParseNumber(l));
     }},
    {kLineModemBPS, "ModemBPS",
     [](DoorContext& d, std::string_view l) {
       // Keeps the low 16 bits, so 115200 becomes 49664.
       d.ModemBPS = static_cast<std::uint16_t>(ParseNumber(l));
     }},
    {kLineLocalMode, "LocalMode",
     [](DoorContext& d, std::string_view l) {
       // A speed of 0 marks a local session. A no leaves the speed alone, and a later ModemBPS
       // line sets it again.
       if (ParseYesNo(l)) d.ModemBPS = 0;
     }},
    {kLineUserName, "UserName",
     [](DoorContext& d, std::string_view l) { d.UserName = CapitaliseName(l.substr(0, 34)); }},
    {kLineUserFirstName, "UserFirstName",
     [](DoorContext& d, std::string_view l) { d.UserName = CapitaliseName(l.substr(0, 34)); }},
    {kLineUserLastName, "UserLastName",
     [](DoorContext& d, std::string_view l) { AppendWord(d.UserName, CapitaliseName(l)); }},
    {kLineAlias, "Alias", [](DoorContext& d, std::string_view l) { d.Alias = CapitaliseName(l); }},
    {kLineHoursLeft, "HoursLeft",
     [](DoorContext& d, std::string_view l) { AddMinutes(d, ParseTimeFields(l).numbers[0] * 60); }},
    {kLineMinutesLeft, "MinutesLeft",
     [](DoorContext& d, std::string_view l) { AddMinutes(d, FieldsAsMinutes(l, false)); }},
    {kLineSecondsLeft, "SecondsLeft",
     [](DoorContext& d, std::string_view l) { AddMinutes(d, FieldsAsMinutes(l, true)); }},
    {kLineANSI, "ANSI", [](DoorContext& d, std::string_view l) { d.ANSI = ParseYesNo(l); }},
    {kLineAVATAR, "AVATAR", [](DoorContext& d, std::string_view l) { d.AVATAR = ParseYesNo(l); }},
    {kLinePagePausing, "PagePausing",
     [](DoorContext& d, std::string_view l) { d.PagePausing = ParseYesNo(l); }},
    {kLineScreenLength, "ScreenLength",
     [](DoorContext& d, std::string_view l) {
       d.ScreenLength = static_cast<std::uint16_t>(ParseNumber(l));
     }},
    {kLineScreenClearing, "ScreenClearing",
     [](DoorContext& d, std::string_view l) {
       if (ParseYesNo(l)) {
         d.UserAttributes |= kClearsScreen;
       } else {
         // Clears this bit and keeps the others: 6 becomes 4.
         d.UserAttributes &= static_cast<std::uint8_t>(~kClearsScreen);
       }
     }},
    {kLineSecurity, "Security",
     [](DoorContext& d, std::string_view l) {
       d.Security = static_cast<std::uint16_t>(ParseNumber(l));
     }},
    {kLineCity, "City", [](DoorContext& d, std::string_view l) { d.City = CapitaliseName(l); }},
    {kLineNode, "Node",
     [](DoorContext& d, std::string_view l) {
       const auto node = ParseNumber(l);
       // A number that fails the test leaves the node as it was.
       if (IsNodeNumber(node)) d.ConfiguredNode = static_cast<std::int16_t>(node);
     }},
    {kLineSysopName, "SysopName",
     [](DoorContext& d, std::string_view l) { d.SysopName = CapitaliseName(l.substr(0, 38)); }},
    {kLineSysopFirstName, "SysopFirstName",
     [](DoorContext& d, std::string_view l) { d.SysopName = CapitaliseName(l.substr(0, 38)); }},
    {kLineSysopLastName, "SysopLastName",
     [](DoorContext& d, std::string_view l) { AppendWord(d.SysopName, CapitaliseName(l)); }},
    {kLineSystemName, "SystemName", [](DoorContext& d, std::string_view l) { d.SystemName = l; }},
    {kLineRIP, "RIP", [](DoorContext& d, std::string_view l) { d.RIP = ParseYesNo(l); }},
};

static_assert(HasEverySlotOnce(kLineKeywords, kLineKeywordCount),
              "one row per line keyword slot, in slot order");

// The fields a custom file starts from before its lines are applied.
void SetCustomDefaults(DoorContext& d) {
  d.InfoFileKind = kCustomFile;
  // Includes kClearsScreen, so clearing is on until a line says no.
  d.UserAttributes = 6;
  d.ScreenLength = 23;
  d.ANSI = 1;
  d.RIP = 0;
  d.AVATAR = 0;
  d.PagePausing = 1;
  d.PageDuration = 15;
  // AddMinutes builds on this, so time held from before must go.
  d.TimeLeft = 0;
  d.Security = 1;
  // A UserLastName line with no first name before it appends to this.
  d.UserName = "Unknown User";
  d.City = "Unknown Location";
}

}  // namespace

bool CustomInfoFile::Open(std::string_view path) {
  // The old reader must go before the file it points into is replaced; if the open fails, nothing
  // is left open.
  Close();
  file_ = files_->OpenForReading(path, platform::Share::kCompat);
  if (!file_) return false;
  reader_.emplace(*file_, platform::CarriageReturns::kDropBeforeLineFeed);
  return true;
}

void CustomInfoFile::Close() {
  reader_.reset();
  file_.reset();
}

std::optional<std::string> CustomInfoFile::NextLine() {
  if (!reader_) return std::nullopt;
  std::string line;
  if (!reader_->ReadLine(line, kCustomLineBound)) return std::nullopt;
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
  } else {
    std::string rest;  // the rest of a longer line is not part of the value
    // Stops at the line end or the end of the file, so a last line without a line end is still
    // returned.
    while (reader_->ReadLine(rest, kCustomLineBound) && rest.back() != '\n') {
    }
  }
  return line;
}

void OpenCustomInfoFile(DoorContext& door, CustomInfoFile& custom, std::string_view name) {
  if (custom.IsOpen() || door.LocalMode) return;
  const std::string names[] = {std::string(name)};
  const auto found = FindInfoFile(names, door.BBSDir, custom.Files());
  if (!found || !custom.Open(found->path)) return;
  // Reached only after a successful open, so a file that is missing or will not open leaves these
  // fields untouched.
  SetCustomDefaults(door);
}

void ReadCustomInfoLine(DoorContext& door, CustomInfoFile& custom, std::string_view lineKeyword) {
  if (!custom.IsOpen()) return;
  // Read before the keyword is looked up: an unknown keyword still uses up its line, and the ones
  // after it stay in step.
  const auto line = custom.NextLine();
  if (!line) return;
  if (auto slot = FindKeyword(door.LineKeywords, platform::UpperCase(lineKeyword))) {
    ApplyCustomLine(door, *slot, *line);
  }
}

std::span<const LineKeywordRow, kLineKeywordCount> LineKeywordTable() {
  return std::span<const LineKeywordRow, kLineKeywordCount>(kLineKeywords);
}

void ApplyCustomLine(DoorContext& door, std::size_t slot, std::string_view line) {
  if (slot < kLineKeywordCount) kLineKeywords[slot].effect(door, line);
}

}  // namespace doorenv
