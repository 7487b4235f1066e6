// DORINFOn.DEF: twelve lines, all required.

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"

namespace doorenv {
namespace {

const LayoutRow kDorinfoLayout[] = {
    {.line = 1, .as = ReadAs::kText, .n = 39, .field = Field::kSystemName},
    {.line = 2, .as = ReadAs::kName, .n = 19, .field = Field::kSysopName},
    {.line = 3, .as = ReadAs::kAppendName, .n = 19, .field = Field::kSysopName},
    {.line = 4, .as = ReadAs::kPortDigit, .n = 3, .field = Field::kComPort},
    // Read whole so a long speed line does not run into line 6.
    {.line = 5,
     .as = ReadAs::kSlot,
     .field = Field::kModemBPS,
     .slot = 0,
     .bound = kInfoLineBound,
     .effect =
         [](const LineRead& r) {
           // "19200 BAUD,N,8,1" gives 19200, as the text after the number is ignored. A local port
           // gives 0 whatever the line says.
           r.door.ModemBPS = r.door.ComPort == -1 ? 0 : std::uint32_t(InfoNumber(r.line));
           return true;
         }},
    {.line = 6, .as = ReadAs::kSlot, .slot = 1},
    {.line = 7, .as = ReadAs::kName, .n = 17, .field = Field::kUserName},
    {.line = 8, .as = ReadAs::kAppendName, .n = 17, .field = Field::kUserName},
    {.line = 9, .as = ReadAs::kName, .n = 25, .field = Field::kCity},
    {.line = 10,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           // Only a leading 0 turns ANSI off; "2" or an empty line leaves it on.
           r.door.ANSI = !r.line.empty() && r.line[0] == '0' ? 0 : 1;
           return true;
         }},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 12, .as = ReadAs::kNumber, .field = Field::kTimeLeft},
};

}  // namespace

std::span<const LayoutRow> DorinfoLayout() {
  return kDorinfoLayout;
}

bool ReadDorinfo(const platform::ByteSource& file, DoorContext& door) {
  // Set before reading, so it stays set even if the read fails.
  door.InfoFileKind = kDorinfo;
  return InfoFileReader(file).ReadLayout(kDorinfoLayout, door);
}

}  // namespace doorenv
