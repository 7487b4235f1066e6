// SFDOORS.DAT: 32 lines, and an optional 33rd.

#include <cstdio>

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"

namespace doorenv {
namespace {

// TRUE or FALSE, either case.
bool IsTrue(std::string_view line) {
  return !line.empty() && (line[0] == 'T' || line[0] == 't');
}

const LayoutRow kSfdoorsDatLayout[] = {
    {.line = 1, .as = ReadAs::kNumber, .field = Field::kUserNumber},
    {.line = 2, .as = ReadAs::kName, .n = 35, .field = Field::kUserName},
    // Kept as written, not capitalised: it goes back to the board at exit.
    {.line = 3, .as = ReadAs::kText, .n = 15, .field = Field::kPassword},
    {.line = 4, .as = ReadAs::kSlot, .slot = 0},
    {.line = 5, .as = ReadAs::kLongNumber, .field = Field::kModemBPS},
    {.line = 6, .as = ReadAs::kPortNumber, .field = Field::kComPort},
    {.line = 7, .as = ReadAs::kNumber, .field = Field::kTimeLeft},
    {.line = 8, .as = ReadAs::kSlot, .slot = 13},
    {.line = 9, .as = ReadAs::kSlot, .slot = 14},
    {.line = 10,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           r.door.ANSI = IsTrue(r.line);
           return true;
         }},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 12, .as = ReadAs::kWidened, .field = Field::kUploads},
    {.line = 13, .as = ReadAs::kWidened, .field = Field::kDownloads},
    {.line = 14, .as = ReadAs::kSlot, .slot = 1},
    // Minutes after midnight, shown hh:mm; read whole so a long line does
    // not run on.
    {.line = 15,
     .as = ReadAs::kSlot,
     .field = Field::kLogonTime,
     .slot = 2,
     .bound = kInfoLineBound,
     .effect =
         [](const LineRead& r) {
           const std::int32_t minutes = InfoNumber(r.line);
           char text[32];
           std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
           r.door.LogonTime = text;
           return true;
         }},
    {.line = 16, .as = ReadAs::kSlot, .slot = 3},
    {.line = 17,
     .as = ReadAs::kSpecial,
     .field = Field::kSysopNext,
     .effect =
         [](const LineRead& r) {
           r.door.SysopNext = IsTrue(r.line);
           return true;
         }},
    {.line = 18, .as = ReadAs::kSlot, .slot = 4},
    {.line = 19, .as = ReadAs::kSlot, .slot = 5},
    {.line = 20, .as = ReadAs::kSlot, .slot = 6},
    {.line = 21,
     .as = ReadAs::kSpecial,
     .field = Field::kErrorCorrecting,
     .effect =
         [](const LineRead& r) {
           r.door.ErrorCorrecting = IsTrue(r.line);
           return true;
         }},
    {.line = 22, .as = ReadAs::kNumber, .field = Field::kMessageArea},
    {.line = 23, .as = ReadAs::kNumber, .field = Field::kFileArea},
    {.line = 24, .as = ReadAs::kNumber, .field = Field::kNode},
    {.line = 25, .as = ReadAs::kSlot, .slot = 10},
    {.line = 26, .as = ReadAs::kSlot, .slot = 11},
    {.line = 27, .as = ReadAs::kSlot, .slot = 12},
    {.line = 28, .as = ReadAs::kWidened, .field = Field::kTodayKBytes},
    {.line = 29, .as = ReadAs::kWidened, .field = Field::kUploadKBytes},
    {.line = 30, .as = ReadAs::kWidened, .field = Field::kDownloadKBytes},
    {.line = 31, .as = ReadAs::kName, .n = 12, .field = Field::kHomePhone},
    {.line = 32, .as = ReadAs::kName, .n = 25, .field = Field::kCity},
    {.line = 33, .as = ReadAs::kSlot, .slot = 15, .presence = Presence::kOptional},
};

// At exit; line 33 only when it was there (an empty slot writes nothing).
const auto& L = kSfdoorsDatLayout;
const WriteRow kSfdoorsDatWrite[] = {
    Written(L[0], "%u\n"),
    Written(L[1], "%s\n"),
    Written(L[2], "%s\n"),
    Kept(L[3]),
    Written(L[4], "%lu\n"),
    Written(L[5], "%d\n", WriteAs::kPlusOne),
    Written(L[6], "%d\n"),
    Kept(L[7]),
    Kept(L[8]),
    {.line = 10,
     .field = Field::kANSI,
     .format = "TRUE\n",
     .as = WriteAs::kFlag,
     .otherwise = "FALSE\n"},
    Written(L[10], "%u\n"),
    Written(L[11], "%u\n", WriteAs::kLow16),
    Written(L[12], "%u\n", WriteAs::kLow16),
    Kept(L[13]),
    Kept(L[14]),
    Kept(L[15]),
    {.line = 17,
     .field = Field::kSysopNext,
     .format = "TRUE\n",
     .as = WriteAs::kFlag,
     .otherwise = "FALSE\n"},
    Kept(L[17]),
    Kept(L[18]),
    Kept(L[19]),
    {.line = 21,
     .field = Field::kErrorCorrecting,
     .format = "TRUE\n",
     .as = WriteAs::kFlag,
     .otherwise = "FALSE\n"},
    Written(L[21], "%u\n"),
    Written(L[22], "%u\n"),
    Written(L[23], "%u\n"),
    Kept(L[24]),
    Kept(L[25]),
    Kept(L[26]),
    Written(L[27], "%u\n", WriteAs::kLow16),
    Written(L[28], "%u\n", WriteAs::kLow16),
    Written(L[29], "%u\n", WriteAs::kLow16),
    Written(L[30], "%s\n"),
    Written(L[31], "%s\n"),
    Kept(L[32]),
};

}  // namespace

std::span<const WriteRow> SfdoorsDatWriteTable() {
  return kSfdoorsDatWrite;
}

std::span<const LayoutRow> SfdoorsDatLayout() {
  return kSfdoorsDatLayout;
}

bool ReadSfdoorsDat(const platform::ByteSource& file, DoorContext& door) {
  door.InfoFileKind = kSfdoorsDat;
  return InfoFileReader(file).ReadLayout(kSfdoorsDatLayout, door);
}

}  // namespace doorenv
