// CALLINFO.BBS: thirty-one lines, all required; nothing is kept for the exit.

#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// Skipped lines have rows too, so the rows run from 1 to 31 in step with the file. For a name or
// text row n is a length, but in the port row it is the position of the digit: "COM2" has '2' at
// position 3, which gives ComPort 1.
const LayoutRow kCallinfoBbsLayout[] = {
    {.line = 1, .as = ReadAs::kName, .n = 35, .field = Field::kUserName},
    {.line = 2, .as = ReadAs::kSkipped},
    {.line = 3, .as = ReadAs::kName, .n = 25, .field = Field::kCity},
    {.line = 4, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 5, .as = ReadAs::kNumber, .field = Field::kTimeLeft},
    {.line = 6,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           // Only a capital M at the start turns ANSI off. "mono" and an empty line both give 1,
           // and the empty test must come first because r.line[0] may not be read on an empty
           // view.
           r.door.ANSI = !r.line.empty() && r.line[0] == 'M' ? 0 : 1;  // MONO or COLOR
           return true;
         }},
    // Kept as written, like every other format's password.
    {.line = 7, .as = ReadAs::kText, .n = 15, .field = Field::kPassword},
    {.line = 8, .as = ReadAs::kSkipped},
    {.line = 9, .as = ReadAs::kSkipped},
    {.line = 10, .as = ReadAs::kSkipped},
    {.line = 11, .as = ReadAs::kSkipped},
    {.line = 12, .as = ReadAs::kSkipped},
    {.line = 13, .as = ReadAs::kSkipped},
    {.line = 14, .as = ReadAs::kSkipped},
    {.line = 15, .as = ReadAs::kSkipped},
    {.line = 16, .as = ReadAs::kSkipped},
    {.line = 17, .as = ReadAs::kName, .n = 12, .field = Field::kHomePhone},
    {.line = 18, .as = ReadAs::kSkipped},
    {.line = 19, .as = ReadAs::kSkipped},
    {.line = 20, .as = ReadAs::kSkipped},
    {.line = 21, .as = ReadAs::kSkipped},
    {.line = 22, .as = ReadAs::kSkipped},
    {.line = 23, .as = ReadAs::kNumber, .field = Field::kScreenLength},
    {.line = 24, .as = ReadAs::kSkipped},
    {.line = 25, .as = ReadAs::kSkipped},
    {.line = 26, .as = ReadAs::kSkipped},
    {.line = 27, .as = ReadAs::kSkipped},
    {.line = 28, .as = ReadAs::kSkipped},
    {.line = 29, .as = ReadAs::kPortDigit, .n = 3, .field = Field::kComPort},
    {.line = 30, .as = ReadAs::kSkipped},
    // Taken as written even for a session without a port.
    {.line = 31, .as = ReadAs::kLongNumber, .field = Field::kModemBPS},
};

}  // namespace

// The span points into a constant table that lives as long as the process, so callers may keep it.
std::span<const LayoutRow> CallinfoBbsLayout() {
  return kCallinfoBbsLayout;
}

bool ReadCallinfoBbs(const platform::ByteSource& file, DoorContext& door) {
  // Set before reading, so the kind does not depend on whether the lines can be read.
  door.InfoFileKind = kCallinfoBbs;
  return InfoFileReader(file).ReadLayout(kCallinfoBbsLayout, door);
}

}  // namespace doorenv
