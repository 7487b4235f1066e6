// DOOR.SYS: the standard form of up to 52 lines ("COM1:" on line 1) and the
// short form of five lines.

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"
#include "platform/text_case.h"

namespace doorenv {
namespace {

constexpr std::uint32_t kYesLineSpeed = 19200;

bool Line5(const LineRead& r) {
  DoorContext& d = r.door;
  const std::string mark = platform::UpperCase(r.line);
  // N is looked for before Y, so a line holding both, such as "NY", counts as N.
  if (mark.find('N') != std::string::npos) {
    d.DoorSysLine5Form = 1;
    d.ModemBPS = std::uint32_t(InfoNumber(d.SavedLines[0]));
  } else if (mark.find('Y') != std::string::npos) {
    d.DoorSysLine5Form = 2;
    d.ModemBPS = kYesLineSpeed;
  } else {
    d.DoorSysLine5Form = 0;
    d.ModemBPS = std::uint32_t(InfoNumber(r.line));
  }
  if (d.ComPort == -1) d.ModemBPS = 0;
  return true;
}

// RIP has to be the whole line, while for ANSI a leading G is enough: "RIP" sets both flags, "g"
// sets ANSI alone, and "RIPX", "NG" or an empty line sets neither. The line end must come off
// first or the comparison with "RIP" would fail.
bool Line20(const LineRead& r) {
  const std::string mode = platform::UpperCase(WithoutLineEnd(r.line));
  r.door.RIP = mode == "RIP" ? 1 : 0;
  r.door.ANSI = mode == "RIP" || (!mode.empty() && mode[0] == 'G') ? 1 : 0;
  return true;
}

// Lines that still hold commas continue line 23's list; line 24 is the first
// line after them.
bool Line24(const LineRead& r) {
  auto& slot = r.door.SavedLines[10];
  std::string next;
  while (slot.View().find(',') != std::string_view::npos) {
    // The file ended while the list was still running on.
    if (!r.reader.Read(next, kSlotLineBound)) return false;
    r.reader.Keep(slot, next, kSlotLineBound);
  }
  return true;
}

bool Line36(const LineRead& r) {
  DoorContext& d = r.door;
  // Eight characters hold a date such as "05/21/70". A shorter one would still have its line end
  // after the cut, so that is removed as well.
  d.BirthDate = WithoutLineEnd(d.SavedLines[7].View().substr(0, 8));
  d.SysopName = CapitaliseName(d.SavedLines[13].View().substr(0, 39));
  d.Alias = CapitaliseName(d.SavedLines[14].View().substr(0, 35));
  return true;
}

// Line 5 goes back in the form it was read in.
std::string Line5Text(const DoorContext& d) {
  // Forms 1 and 2 don't look at ModemBPS, so a local caller's zero speed still goes back as N or
  // Y. Form 0 prints the speed the record holds now.
  switch (d.DoorSysLine5Form) {
    case 1:
      return "N\n";
    case 2:
      return "Y\n";
    default:
      return std::to_string(d.ModemBPS) + "\n";  // "%lu\n"
  }
}

// RIP is tested first because Line20 sets ANSI along with it; the other way round, a RIP caller
// would go back as "GR".
std::string GraphicsText(const DoorContext& d) {
  if (d.RIP) return "RIP\n";
  return d.ANSI ? "GR\n" : "NG\n";
}

// At exit: lines 1 to 31 for a file read with fewer than 52 lines, else all.
constexpr LayoutRow kDoorSysLayout[] = {
    {.line = 1,
     .as = ReadAs::kPortDigit,
     .n = 3,
     .field = Field::kComPort,
     .write = {.format = "COM%d:\n", .as = WriteAs::kPlusOne, .local = "COM0:\n"}},
    {.line = 2, .as = ReadAs::kSlot, .slot = 0, .write = kKept},
    {.line = 3, .as = ReadAs::kSlot, .slot = 1, .write = kKept},
    {.line = 4, .as = ReadAs::kNumber, .field = Field::kNode, .write = {"%u\n"}},
    {.line = 5,
     .as = ReadAs::kSpecial,
     .field = Field::kModemBPS,
     .effect = Line5,
     .write = {.text = Line5Text}},
    {.line = 6, .as = ReadAs::kSlot, .slot = 3, .write = kKept},
    {.line = 7, .as = ReadAs::kSlot, .slot = 4, .write = kKept},
    {.line = 8, .as = ReadAs::kSlot, .slot = 5, .write = kKept},
    {.line = 9, .as = ReadAs::kSlot, .slot = 22, .write = kKept},
    {.line = 10,
     .as = ReadAs::kName,
     .n = 35,
     .field = Field::kUserName,
     .write = {"%s\n", WriteAs::kCapitals}},
    {.line = 11, .as = ReadAs::kText, .n = 25, .field = Field::kCity, .write = {"%s\n"}},
    {.line = 12, .as = ReadAs::kName, .n = 12, .field = Field::kHomePhone, .write = {"%s\n"}},
    {.line = 13, .as = ReadAs::kName, .n = 12, .field = Field::kDataPhone, .write = {"%s\n"}},
    {.line = 14, .as = ReadAs::kText, .n = 15, .field = Field::kPassword, .write = {"%s\n"}},
    {.line = 15, .as = ReadAs::kNumber, .field = Field::kSecurity, .write = {"%u\n"}},
    {.line = 16,
     .as = ReadAs::kWidened,
     .field = Field::kNumberOfCalls,
     .write = {"%d\n", WriteAs::kSigned16}},
    {.line = 17, .as = ReadAs::kName, .n = 8, .field = Field::kLastCallDate, .write = {"%s\n"}},
    // Seconds left: line 19 holds the minutes, which go back here as seconds too.
    {.line = 18,
     .as = ReadAs::kSkipped,
     .write = {.format = "%u\n", .as = WriteAs::kTimesSixty, .field = Field::kTimeLeft}},
    {.line = 19, .as = ReadAs::kNumber, .field = Field::kTimeLeft, .write = {"%d\n"}},
    {.line = 20,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect = Line20,
     .write = {.text = GraphicsText}},
    {.line = 21, .as = ReadAs::kNumber, .field = Field::kScreenLength, .write = {"%d\n"}},
    {.line = 22, .as = ReadAs::kSlot, .slot = 8, .write = kKept},
    // A conference list too long for its slot keeps one line (see Keep).
    {.line = 23, .as = ReadAs::kSlot, .slot = 9, .write = kKept},
    {.line = 24, .as = ReadAs::kSlot, .slot = 10, .effect = Line24, .write = kKept},
    {.line = 25, .as = ReadAs::kName, .n = 8, .field = Field::kExpiryDate, .write = {"%s\n"}},
    {.line = 26, .as = ReadAs::kNumber, .field = Field::kUserNumber, .write = {"%u\n"}},
    {.line = 27, .as = ReadAs::kSlot, .slot = 6, .write = kKept},
    {.line = 28,
     .as = ReadAs::kWidened,
     .field = Field::kUploads,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 29,
     .as = ReadAs::kWidened,
     .field = Field::kDownloads,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 30,
     .as = ReadAs::kWidened,
     .field = Field::kTodayKBytes,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 31, .as = ReadAs::kSlot, .slot = 21, .write = kKept},
    // Lines 32, 35 and 36 go back from the fields line 36 takes them into.
    {.line = 32,
     .as = ReadAs::kSlot,
     .slot = 7,
     .presence = Presence::kOptional,
     .write = {.format = "%s\n", .field = Field::kBirthDate}},
    {.line = 33, .as = ReadAs::kSlot, .slot = 11, .presence = Presence::kOptional, .write = kKept},
    {.line = 34, .as = ReadAs::kSlot, .slot = 12, .presence = Presence::kOptional, .write = kKept},
    {.line = 35,
     .as = ReadAs::kSlot,
     .slot = 13,
     .presence = Presence::kOptional,
     .write = {.format = "%s\n", .field = Field::kSysopName}},
    // Birth date, sysop name and alias are taken only once the alias is there.
    {.line = 36,
     .as = ReadAs::kSlot,
     .slot = 14,
     .presence = Presence::kLast,
     .effect = Line36,
     .write = {.format = "%s\n", .as = WriteAs::kCapitals, .field = Field::kAlias}},
    {.line = 37,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kEventTime,
     .presence = Presence::kLast,
     .write = {"%s\n"}},
    {.line = 38,
     .as = ReadAs::kSpecial,
     .field = Field::kErrorCorrecting,
     .presence = Presence::kLast,
     .effect =
         [](const LineRead& r) {
           // The emptiness test guards the index, and an empty line counts as no.
           r.door.ErrorCorrecting = !r.line.empty() && (r.line[0] == 'y' || r.line[0] == 'Y');
           return true;
         },
     .write = {.format = "Y\n", .as = WriteAs::kFlag, .otherwise = "N\n"}},
    {.line = 39, .as = ReadAs::kSlot, .slot = 7, .presence = Presence::kLast, .write = kKept},
    {.line = 40, .as = ReadAs::kSlot, .slot = 13, .presence = Presence::kLast, .write = kKept},
    {.line = 41, .as = ReadAs::kSlot, .slot = 14, .presence = Presence::kLast, .write = kKept},
    {.line = 42, .as = ReadAs::kSlot, .slot = 15, .presence = Presence::kLast, .write = kKept},
    {.line = 43, .as = ReadAs::kSlot, .slot = 16, .presence = Presence::kLast, .write = kKept},
    {.line = 44,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kLogonTime,
     .presence = Presence::kLast,
     .write = {"%s\n"}},
    {.line = 45,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kLastCallTime,
     .presence = Presence::kLast,
     .write = {"%s\n"}},
    {.line = 46, .as = ReadAs::kSlot, .slot = 18, .presence = Presence::kLast, .write = kKept},
    {.line = 47, .as = ReadAs::kSlot, .slot = 19, .presence = Presence::kLast, .write = kKept},
    {.line = 48,
     .as = ReadAs::kWidened,
     .field = Field::kUploadKBytes,
     .presence = Presence::kLast,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 49,
     .as = ReadAs::kWidened,
     .field = Field::kDownloadKBytes,
     .presence = Presence::kLast,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 50,
     .as = ReadAs::kText,
     .n = 79,
     .field = Field::kUserComment,
     .presence = Presence::kLast,
     .write = {"%s\n"}},
    {.line = 51, .as = ReadAs::kSlot, .slot = 20, .presence = Presence::kLast, .write = kKept},
    {.line = 52,
     .as = ReadAs::kNumber,
     .field = Field::kMessagesPosted,
     .presence = Presence::kLast,
     .effect =
         [](const LineRead& r) {
           r.door.InfoFileKind = kDoorSysFull;
           return true;
         },
     .write = {"%u\n"}},
};
// The check runs at compile time, so the table must stay constexpr. The rows serve both reading
// and writing: a new row needs its write part too.
static_assert(WritesEveryLine(kDoorSysLayout), "every DOOR.SYS line is written back");

// The port digit stands at position 0 here, not after "COM" as in the standard form. Ports count
// from 0 in the record, so "2" is read as 1 and goes back as 2.
constexpr LayoutRow kDoorSysShortLayout[] = {
    {.line = 1, .as = ReadAs::kName, .n = 35, .field = Field::kUserName, .write = {"%s\n"}},
    {.line = 2,
     .as = ReadAs::kPortDigit,
     .n = 0,
     .field = Field::kComPort,
     .write = {.format = "%d\n", .as = WriteAs::kPlusOne, .local = "-1\n"}},
    {.line = 3,
     .as = ReadAs::kLongNumber,
     .field = Field::kModemBPS,
     .effect =
         [](const LineRead& r) {
           if (r.door.ComPort == -1) r.door.ModemBPS = 0;
           return true;
         },
     .write = {"%lu\n"}},
    {.line = 4, .as = ReadAs::kNumber, .field = Field::kTimeLeft, .write = {"%d\n"}},
    {.line = 5,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           r.door.ANSI = !r.line.empty() && r.line[0] == 'G' ? 1 : 0;
           return true;
         },
     .write = {.format = "G\n", .as = WriteAs::kFlag, .otherwise = "M\n"}},
};
static_assert(WritesEveryLine(kDoorSysShortLayout), "every short DOOR.SYS line is written back");

}  // namespace

// "COM1:" and the like: a port written with a colon after its digit. Many
// hosts write "COM1" without the colon; that is the standard form too, not
// a short-form caller named COM1.
bool IsDoorSysStandardForm(std::string_view first) {
  // Four characters are needed for the index and the substr(4) below. The match is case-sensitive,
  // so "com1:" is taken as a caller's name.
  if (first.size() < 4 || first.substr(0, 3) != "COM") return false;
  // "COM10:" has a 0 in this place, not the colon, and goes on to fail the test below.
  if (first.size() >= 5 && first[4] == ':') return true;
  const bool digit = first[3] >= '0' && first[3] <= '9';
  const std::string_view after = first.substr(4);
  // Without a colon the line must end right after the digit, so "COM1x" is the short form. The
  // endings are listed because the line may still carry its own.
  return digit && (after.empty() || after == "\n" || after == "\r\n" || after == "\r");
}

std::span<const LayoutRow> DoorSysLayout() {
  return kDoorSysLayout;
}

std::span<const LayoutRow> DoorSysShortLayout() {
  return kDoorSysShortLayout;
}

// The same rows that were read, so a change to a line's place or field applies to both directions.
std::span<const LayoutRow> DoorSysWriteTable() {
  return kDoorSysLayout;
}

std::span<const LayoutRow> DoorSysShortWriteTable() {
  return kDoorSysShortLayout;
}

bool ReadDoorSys(const platform::ByteSource& file, DoorContext& door) {
  InfoFileReader reader(file);
  std::string first;
  // A file with no first line fails here, before the record is touched.
  if (!reader.Read(first)) return false;
  const bool standard = IsDoorSysStandardForm(first);
  reader.PutBack(std::move(first));
  if (standard) {
    door.InfoFileKind = kDoorSysPartial;
    return reader.ReadLayout(kDoorSysLayout, door);
  }
  door.InfoFileKind = kDoorSysShort;
  return reader.ReadLayout(kDoorSysShortLayout, door);
}

}  // namespace doorenv
