// DOOR32.SYS: eleven lines, as current hosts write them; nothing is written
// back at exit.

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "platform/text_case.h"

namespace doorenv {
namespace {

enum CommType : std::uint8_t { kCommLocal = 0, kCommSerial = 1, kCommTelnet = 2 };
enum Emulation { kAscii = 0, kAnsi = 1, kAvatar = 2, kRip = 3, kMaxGfx = 4 };

// A remote caller whose host gives no speed still needs one: 0 means a
// local session everywhere else in the door.
constexpr std::uint32_t kUnknownRemoteSpeed = 38400;

// DOOR32.SYS is never written back, so a slot can hold line 4 for line 9.
constexpr int kHostSlot = 0;

// Line 4 as WWIV writes it: "WWIV" and its version.
bool NamesWwiv(std::string_view host) {
  if (host.size() < 4) return false;
  const std::string word = platform::UpperCase(host.substr(0, 4));
  return word == "WWIV" && (host.size() == 4 || host[4] == ' ' || host[4] == '\r' ||
                            host[4] == '\n' || host[4] == '\t');
}

const LayoutRow kDoor32SysLayout[] = {
    {.line = 1,
     .as = ReadAs::kSpecial,
     .effect =
         [](const LineRead& r) {
           r.door.CommType = static_cast<std::uint8_t>(InfoNumber(r.line));
           return true;
         }},
    {.line = 2,
     .as = ReadAs::kSpecial,
     .effect =
         [](const LineRead& r) {
           r.door.CommHandle = InfoNumber(r.line);
           return true;
         }},
    {.line = 3,
     .as = ReadAs::kSpecial,
     .field = Field::kModemBPS,
     .effect =
         [](const LineRead& r) {
           DoorContext& d = r.door;
           const auto speed = static_cast<std::uint32_t>(InfoNumber(r.line));
           if (d.CommType == kCommLocal) {
             d.ComPort = -1;
             d.ModemBPS = 0;
           } else {
             d.ComPort = 0;
             d.ModemBPS = speed != 0 ? speed : kUnknownRemoteSpeed;
           }
           return true;
         }},
    // Host software and version, kept for line 9.
    {.line = 4, .as = ReadAs::kSlot, .slot = kHostSlot},
    {.line = 5, .as = ReadAs::kNumber, .field = Field::kUserNumber},
    {.line = 6, .as = ReadAs::kName, .n = 35, .field = Field::kUserName},
    // The handle is the caller's own spelling; it is not capitalised.
    {.line = 7, .as = ReadAs::kText, .n = 35, .field = Field::kAlias},
    {.line = 8, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 9,
     .as = ReadAs::kNumber,
     .field = Field::kTimeLeft,
     .effect =
         [](const LineRead& r) {
           // WWIV writes the time left in seconds.
           if (NamesWwiv(r.door.SavedLines[kHostSlot])) {
             SetFieldNumber(r.door, Field::kTimeLeft, InfoNumber(r.line) / 60);
           }
           return true;
         }},
    {.line = 10,
     .as = ReadAs::kSpecial,
     .field = Field::kANSI,
     .effect =
         [](const LineRead& r) {
           const std::int32_t emulation = InfoNumber(r.line);
           r.door.ANSI = emulation >= kAnsi && emulation <= kMaxGfx ? 1 : 0;
           r.door.AVATAR = emulation == kAvatar ? 1 : 0;
           r.door.RIP = emulation == kRip ? 1 : 0;
           return true;
         }},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kNode},
};

}  // namespace

std::span<const LayoutRow> Door32SysLayout() {
  return kDoor32SysLayout;
}

bool ReadDoor32Sys(const platform::ByteSource& file, DoorContext& door) {
  door.InfoFileKind = kDoor32Sys;
  return InfoFileReader(file).ReadLayout(kDoor32SysLayout, door);
}

}  // namespace doorenv
