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
    if (!r.reader.Read(next, kSlotLineBound)) return false;
    r.reader.Keep(slot, next, kSlotLineBound);
  }
  return true;
}

bool Line36(const LineRead& r) {
  DoorContext& d = r.door;
  d.BirthDate = WithoutLineEnd(d.SavedLines[7].View().substr(0, 8));
  d.SysopName = CapitaliseName(d.SavedLines[13].View().substr(0, 39));
  d.Alias = CapitaliseName(d.SavedLines[14].View().substr(0, 35));
  return true;
}

const LayoutRow kDoorSysLayout[] = {
    {.line = 1, .as = ReadAs::kPortDigit, .n = 3, .field = Field::kComPort},
    {.line = 2, .as = ReadAs::kSlot, .slot = 0},
    {.line = 3, .as = ReadAs::kSlot, .slot = 1},
    {.line = 4, .as = ReadAs::kNumber, .field = Field::kNode},
    {.line = 5, .as = ReadAs::kSpecial, .field = Field::kModemBPS, .effect = Line5},
    {.line = 6, .as = ReadAs::kSlot, .slot = 3},
    {.line = 7, .as = ReadAs::kSlot, .slot = 4},
    {.line = 8, .as = ReadAs::kSlot, .slot = 5},
    {.line = 9, .as = ReadAs::kSlot, .slot = 22},
    {.line = 10, .as = ReadAs::kName, .n = 35, .field = Field::kUserName},
    {.line = 11, .as = ReadAs::kText, .n = 25, .field = Field::kCity},
    {.line = 12, .as = ReadAs::kName, .n = 12, .field = Field::kHomePhone},
    {.line = 13, .as = ReadAs::kName, .n = 12, .field = Field::kDataPhone},
    {.line = 14, .as = ReadAs::kText, .n = 15, .field = Field::kPassword},
    {.line = 15, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 16, .as = ReadAs::kWidened, .field = Field::kNumberOfCalls},
    {.line = 17, .as = ReadAs::kName, .n = 8, .field = Field::kLastCallDate},
    {.line = 18, .as = ReadAs::kSkipped},  // seconds left: line 19 holds the minutes
    {.line = 19, .as = ReadAs::kNumber, .field = Field::kTimeLeft},
    {.line = 20, .as = ReadAs::kSpecial, .field = Field::kANSI, .effect = Line20},
    {.line = 21, .as = ReadAs::kNumber, .field = Field::kScreenLength},
    {.line = 22, .as = ReadAs::kSlot, .slot = 8},
    // A conference list too long for its slot keeps one line (see Keep).
    {.line = 23, .as = ReadAs::kSlot, .slot = 9},
    {.line = 24, .as = ReadAs::kSlot, .slot = 10, .effect = Line24},
    {.line = 25, .as = ReadAs::kName, .n = 8, .field = Field::kExpiryDate},
    {.line = 26, .as = ReadAs::kNumber, .field = Field::kUserNumber},
    {.line = 27, .as = ReadAs::kSlot, .slot = 6},
    {.line = 28, .as = ReadAs::kWidened, .field = Field::kUploads},
    {.line = 29, .as = ReadAs::kWidened, .field = Field::kDownloads},
    {.line = 30, .as = ReadAs::kWidened, .field = Field::kTodayKBytes},
    {.line = 31, .as = ReadAs::kSlot, .slot = 21},
    {.line = 32, .as = ReadAs::kSlot, .slot = 7, .presence = Presence::kOptional},
    {.line = 33, .as = ReadAs::kSlot, .slot = 11, .presence = Presence::kOptional},
    {.line = 34, .as = ReadAs::kSlot, .slot = 12, .presence = Presence::kOptional},
    {.line = 35, .as = ReadAs::kSlot, .slot = 13, .presence = Presence::kOptional},
    // Birth date, sysop name and alias are taken only once the alias is there.
    {.line = 36, .as = ReadAs::kSlot, .slot = 14, .presence = Presence::kLast, .effect = Line36},
    {.line = 37,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kEventTime,
     .presence = Presence::kLast},
    {.line = 38,
     .as = ReadAs::kSpecial,
     .field = Field::kErrorCorrecting,
     .presence = Presence::kLast,
     .effect =
         [](const LineRead& r) {
           r.door.ErrorCorrecting = !r.line.empty() && (r.line[0] == 'y' || r.line[0] == 'Y');
           return true;
         }},
    {.line = 39, .as = ReadAs::kSlot, .slot = 7, .presence = Presence::kLast},
    {.line = 40, .as = ReadAs::kSlot, .slot = 13, .presence = Presence::kLast},
    {.line = 41, .as = ReadAs::kSlot, .slot = 14, .presence = Presence::kLast},
    {.line = 42, .as = ReadAs::kSlot, .slot = 15, .presence = Presence::kLast},
    {.line = 43, .as = ReadAs::kSlot, .slot = 16, .presence = Presence::kLast},
    {.line = 44,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kLogonTime,
     .presence = Presence::kLast},
    {.line = 45,
     .as = ReadAs::kRaw,
     .n = 5,
     .field = Field::kLastCallTime,
     .presence = Presence::kLast},
    {.line = 46, .as = ReadAs::kSlot, .slot = 18, .presence = Presence::kLast},
    {.line = 47, .as = ReadAs::kSlot, .slot = 19, .presence = Presence::kLast},
    {.line = 48,
     .as = ReadAs::kWidened,
     .field = Field::kUploadKBytes,
     .presence = Presence::kLast},
    {.line = 49,
     .as = ReadAs::kWidened,
     .field = Field::kDownloadKBytes,
     .presence = Presence::kLast},
    {.line = 50,
     .as = ReadAs::kText,
     .n = 79,
     .field = Field::kUserComment,
     .presence = Presence::kLast},
    {.line = 51, .as = ReadAs::kSlot, .slot = 20, .presence = Presence::kLast},
    {.line = 52,
     .as = ReadAs::kNumber,
     .field = Field::kMessagesPosted,
     .presence = Presence::kLast,
     .effect =
         [](const LineRead& r) {
           r.door.InfoFileKind = kDoorSysFull;
           return true;
         }},
};

const LayoutRow kDoorSysShortLayout[] = {
    {.line = 1, .as = ReadAs::kName, .n = 35, .field = Field::kUserName},
    {.line = 2, .as = ReadAs::kPortDigit, .n = 0, .field = Field::kComPort},
    {.line = 3,
     .as = ReadAs::kLongNumber,
     .field = Field::kModemBPS,
     .effect =
         [](const LineRead& r) {
           if (r.door.ComPort == -1) r.door.ModemBPS = 0;
           return true;
         }},
    {.line = 4, .as = ReadAs::kNumber, .field = Field::kTimeLeft},
    {.line = 5,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           r.door.ANSI = !r.line.empty() && r.line[0] == 'G' ? 1 : 0;
           return true;
         }},
};

// Line 5 goes back in the form it was read in.
std::string Line5Text(const DoorContext& d) {
  switch (d.DoorSysLine5Form) {
    case 1:
      return "N\n";
    case 2:
      return "Y\n";
    default:
      return std::to_string(d.ModemBPS) + "\n";  // "%lu\n"
  }
}

std::string GraphicsText(const DoorContext& d) {
  if (d.RIP) return "RIP\n";
  return d.ANSI ? "GR\n" : "NG\n";
}

// At exit: lines 1 to 31 for a file read with fewer than 52 lines, else all.
const auto& L = kDoorSysLayout;
const WriteRow kDoorSysWrite[] = {
    {.line = 1,
     .field = Field::kComPort,
     .format = "COM%d:\n",
     .as = WriteAs::kPlusOne,
     .local = "COM0:\n"},
    Kept(L[1]),
    Kept(L[2]),
    Written(L[3], "%u\n"),
    {.line = 5, .text = Line5Text},
    Kept(L[5]),
    Kept(L[6]),
    Kept(L[7]),
    Kept(L[8]),
    Written(L[9], "%s\n", WriteAs::kCapitals),
    Written(L[10], "%s\n"),
    Written(L[11], "%s\n"),
    Written(L[12], "%s\n"),
    Written(L[13], "%s\n"),
    Written(L[14], "%u\n"),
    Written(L[15], "%d\n", WriteAs::kSigned16),
    Written(L[16], "%s\n"),
    {.line = 18, .field = Field::kTimeLeft, .format = "%u\n", .as = WriteAs::kTimesSixty},
    Written(L[18], "%d\n"),
    {.line = 20, .text = GraphicsText},
    Written(L[20], "%d\n"),
    Kept(L[21]),
    Kept(L[22]),
    Kept(L[23]),
    Written(L[24], "%s\n"),
    Written(L[25], "%u\n"),
    Kept(L[26]),
    Written(L[27], "%u\n", WriteAs::kLow16),
    Written(L[28], "%u\n", WriteAs::kLow16),
    Written(L[29], "%u\n", WriteAs::kLow16),
    Kept(L[30]),
    {.line = 32, .field = Field::kBirthDate, .format = "%s\n"},
    Kept(L[32]),
    Kept(L[33]),
    {.line = 35, .field = Field::kSysopName, .format = "%s\n"},
    {.line = 36, .field = Field::kAlias, .format = "%s\n", .as = WriteAs::kCapitals},
    Written(L[36], "%s\n"),
    {.line = 38,
     .field = Field::kErrorCorrecting,
     .format = "Y\n",
     .as = WriteAs::kFlag,
     .otherwise = "N\n"},
    Kept(L[38]),
    Kept(L[39]),
    Kept(L[40]),
    Kept(L[41]),
    Kept(L[42]),
    Written(L[43], "%s\n"),
    Written(L[44], "%s\n"),
    Kept(L[45]),
    Kept(L[46]),
    Written(L[47], "%u\n", WriteAs::kLow16),
    Written(L[48], "%u\n", WriteAs::kLow16),
    Written(L[49], "%s\n"),
    Kept(L[50]),
    Written(L[51], "%u\n"),
};

const auto& S = kDoorSysShortLayout;
const WriteRow kDoorSysShortWrite[] = {
    Written(S[0], "%s\n"),
    {.line = 2,
     .field = Field::kComPort,
     .format = "%d\n",
     .as = WriteAs::kPlusOne,
     .local = "-1\n"},
    Written(S[2], "%lu\n"),
    Written(S[3], "%d\n"),
    {.line = 5, .field = Field::kANSI, .format = "G\n", .as = WriteAs::kFlag, .otherwise = "M\n"},
};

}  // namespace

// "COM1:" and the like: a port written with a colon after its digit. Many
// hosts write "COM1" without the colon; that is the standard form too, not
// a short-form caller named COM1.
bool IsDoorSysStandardForm(std::string_view first) {
  if (first.size() < 4 || first.substr(0, 3) != "COM") return false;
  if (first.size() >= 5 && first[4] == ':') return true;
  const bool digit = first[3] >= '0' && first[3] <= '9';
  const std::string_view after = first.substr(4);
  return digit && (after.empty() || after == "\n" || after == "\r\n" || after == "\r");
}

std::span<const LayoutRow> DoorSysLayout() {
  return kDoorSysLayout;
}

std::span<const LayoutRow> DoorSysShortLayout() {
  return kDoorSysShortLayout;
}

std::span<const WriteRow> DoorSysWriteTable() {
  return kDoorSysWrite;
}

std::span<const WriteRow> DoorSysShortWriteTable() {
  return kDoorSysShortWrite;
}

bool ReadDoorSys(const platform::ByteSource& file, DoorContext& door) {
  InfoFileReader reader(file);
  std::string first;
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
