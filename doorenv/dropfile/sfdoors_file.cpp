// SFDOORS.DAT: 32 lines, and an optional 33rd.

#include <cstdio>

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"

namespace doorenv {
namespace {

// TRUE or FALSE, either case.
bool IsTrue(std::string_view line) {
  // Only the first letter counts, so "True" and "t" are true while "1" and an empty line are
  // false. The empty test has to come first, because line[0] of an empty view is undefined.
  return !line.empty() && (line[0] == 'T' || line[0] == 't');
}

// The line end belongs to the text: for a flag row WriteLine returns one of these two as it is and
// adds nothing.
constexpr const char* kTrue = "TRUE\n";
constexpr const char* kFalse = "FALSE\n";

// At exit; line 33 only when it was there (an empty slot writes nothing).
constexpr LayoutRow kSfdoorsDatLayout[] = {
    {.line = 1, .as = ReadAs::kNumber, .field = Field::kUserNumber, .write = {"%u\n"}},
    {.line = 2, .as = ReadAs::kName, .n = 35, .field = Field::kUserName, .write = {"%s\n"}},
    // Kept as written, not capitalised: it goes back to the board at exit.
    {.line = 3, .as = ReadAs::kText, .n = 15, .field = Field::kPassword, .write = {"%s\n"}},
    {.line = 4, .as = ReadAs::kSlot, .slot = 0, .write = kKept},
    {.line = 5, .as = ReadAs::kLongNumber, .field = Field::kModemBPS, .write = {"%lu\n"}},
    {.line = 6,
     .as = ReadAs::kPortNumber,
     .field = Field::kComPort,
     .write = {"%d\n", WriteAs::kPlusOne}},
    {.line = 7, .as = ReadAs::kNumber, .field = Field::kTimeLeft, .write = {"%d\n"}},
    {.line = 8, .as = ReadAs::kSlot, .slot = 13, .write = kKept},
    {.line = 9, .as = ReadAs::kSlot, .slot = 14, .write = kKept},
    {.line = 10,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           // The line is made anew from the flag at exit, so a lower-case "true" goes back to the
           // board as TRUE.
           r.door.ANSI = IsTrue(r.line);
           return true;
         },
     .write = {.format = kTrue, .as = WriteAs::kFlag, .otherwise = kFalse}},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kSecurity, .write = {"%u\n"}},
    {.line = 12,
     .as = ReadAs::kWidened,
     .field = Field::kUploads,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 13,
     .as = ReadAs::kWidened,
     .field = Field::kDownloads,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 14, .as = ReadAs::kSlot, .slot = 1, .write = kKept},
    // Minutes after midnight, shown hh:mm; read whole so a long line does
    // not run on.
    {.line = 15,
     .as = ReadAs::kSlot,
     .field = Field::kLogonTime,
     .slot = 2,
     .bound = kInfoLineBound,
     .effect =
         [](const LineRead& r) {
           // For example 845 minutes is 14 * 60 + 5, giving "14:05".
           const std::int32_t minutes = InfoNumber(r.line);
           // Room for any 32-bit number: the lowest one gives "-35791394:-08", 13 characters.
           char text[32];
           // The precision pads to two digits but does not cut, so 6000 minutes makes "100:00".
           std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
           // Cut to the five characters the field holds, so "100:00" becomes "100:0". This text is
           // for showing only; the board gets slot 2 back with the line it wrote.
           r.door.LogonTime = text;
           return true;
         },
     .write = kKept},
    {.line = 16, .as = ReadAs::kSlot, .slot = 3, .write = kKept},
    {.line = 17,
     .as = ReadAs::kSpecial,
     .field = Field::kSysopNext,
     .effect =
         [](const LineRead& r) {
           // Written from the field and not from a kept slot, so a change made during the session
           // reaches the board.
           r.door.SysopNext = IsTrue(r.line);
           return true;
         },
     .write = {.format = kTrue, .as = WriteAs::kFlag, .otherwise = kFalse}},
    {.line = 18, .as = ReadAs::kSlot, .slot = 4, .write = kKept},
    {.line = 19, .as = ReadAs::kSlot, .slot = 5, .write = kKept},
    {.line = 20, .as = ReadAs::kSlot, .slot = 6, .write = kKept},
    {.line = 21,
     .as = ReadAs::kSpecial,
     .field = Field::kErrorCorrecting,
     .effect =
         [](const LineRead& r) {
           r.door.ErrorCorrecting = IsTrue(r.line);
           return true;
         },
     .write = {.format = kTrue, .as = WriteAs::kFlag, .otherwise = kFalse}},
    {.line = 22, .as = ReadAs::kNumber, .field = Field::kMessageArea, .write = {"%u\n"}},
    {.line = 23, .as = ReadAs::kNumber, .field = Field::kFileArea, .write = {"%u\n"}},
    {.line = 24, .as = ReadAs::kNumber, .field = Field::kNode, .write = {"%u\n"}},
    {.line = 25, .as = ReadAs::kSlot, .slot = 10, .write = kKept},
    {.line = 26, .as = ReadAs::kSlot, .slot = 11, .write = kKept},
    {.line = 27, .as = ReadAs::kSlot, .slot = 12, .write = kKept},
    {.line = 28,
     .as = ReadAs::kWidened,
     .field = Field::kTodayKBytes,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 29,
     .as = ReadAs::kWidened,
     .field = Field::kUploadKBytes,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 30,
     .as = ReadAs::kWidened,
     .field = Field::kDownloadKBytes,
     .write = {"%u\n", WriteAs::kLow16}},
    {.line = 31, .as = ReadAs::kName, .n = 12, .field = Field::kHomePhone, .write = {"%s\n"}},
    {.line = 32, .as = ReadAs::kName, .n = 25, .field = Field::kCity, .write = {"%s\n"}},
    {.line = 33, .as = ReadAs::kSlot, .slot = 15, .presence = Presence::kOptional, .write = kKept},
};
// Checked when compiling, because a row that wrote nothing would move every later line of the
// board's file up by one.
static_assert(WritesEveryLine(kSfdoorsDatLayout), "every SFDOORS.DAT line is written back");

}  // namespace

// The same rows read and write the file, so a change to one affects both directions.
// WriteTableOfKind takes the first 33 rows, which the table must therefore have. The span stays
// valid for the whole run, as the array is static.
std::span<const LayoutRow> SfdoorsDatWriteTable() {
  return kSfdoorsDatLayout;
}

std::span<const LayoutRow> SfdoorsDatLayout() {
  return kSfdoorsDatLayout;
}

// Reading and writing have to undo each other. Port "2" is stored as 1 and written as 1 + 1. A
// count of "40000" is read as 16 bits and widened with its sign to 0xFFFF9C40, and the kLow16 form
// masks that back to 40000.
bool ReadSfdoorsDat(const platform::ByteSource& file, DoorContext& door) {
  // Set before the rows are read, whatever ReadLayout then returns. At exit this kind leads to the
  // table above.
  door.InfoFileKind = kSfdoorsDat;
  // A file of 32 lines is accepted too, since row 33 is optional; its slot then stays empty and
  // writes nothing.
  return InfoFileReader(file).ReadLayout(kSfdoorsDatLayout, door);
}

}  // namespace doorenv
