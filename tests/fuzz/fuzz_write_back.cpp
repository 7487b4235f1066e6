// The text door information files written back at exit. Input: one byte,
// then the file. The byte (mod 3) picks DOOR.SYS, CHAIN.TXT or SFDOORS.DAT;
// its bit 2 changes the session before the write as a door's run does (time
// left, a local session, a name in mixed case, numbers beyond 16 bits). The
// file is read by its format's reader and, when that succeeds, rewritten by
// RewriteInfoFile, as the session's end does.
//
// Checked beyond "no crash": the rewrite succeeds, and the rewritten file
// holds exactly the lines of its kind's table (31 or 52 lines of DOOR.SYS,
// 5 of the short form, 30 of CHAIN.TXT, 32 of SFDOORS.DAT and 33 when the
// read kept a 33rd line), each ending with CR LF and nothing after the last.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_write_back.h"
#include "fuzz_support.h"

namespace {

using doorenv::DoorContext;

struct Choice {
  const char* name;
  std::size_t index;
};

constexpr Choice kChoices[] = {
    {"DOOR.SYS", doorenv::kDoorSysIndex},
    {"CHAIN.TXT", doorenv::kChainTxtIndex},
    {"SFDOORS.DAT", doorenv::kSfdoorsDatIndex},
};

void ChangeSession(DoorContext& d) {
  d.TimeLeft = 1100;
  d.ModemBPS = 0;
  d.UserName = "McDonald o'Neil";
  d.NumberOfCalls = 40000;
  d.Uploads = 70000;
  d.ComPort = -1;
  d.ANSI = 0;
  d.RIP = 1;
}

// The line counts the kind's table writes: low to high.
std::pair<int, int> LinesOf(std::uint8_t kind) {
  switch (kind) {
    case doorenv::kDoorSysPartial:
      return {31, 31};
    case doorenv::kDoorSysFull:
      return {52, 52};
    case doorenv::kDoorSysShort:
      return {5, 5};
    case doorenv::kChainTxt:
      return {30, 30};
    case doorenv::kSfdoorsDat:
      return {32, 33};
  }
  return {-1, -1};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScratchDir();
  if (size < 1) return -1;
  fuzz::ClearScratch();
  const Choice& choice = kChoices[data[0] % 3];
  const std::string_view file = fuzz::Bytes(data + 1, size - 1);
  fuzz::WriteFile(choice.name, file);

  DoorContext door;
  door.InfoFilePath = choice.name;
  if (!doorenv::ReadInfoFile(choice.index, door)) return 0;
  if (data[0] & 4) ChangeSession(door);
  auto [low, high] = LinesOf(door.InfoFileKind);
  if (door.InfoFileKind == doorenv::kSfdoorsDat) {
    // The optional 33rd line goes back when the read kept one.
    const int slot = doorenv::SfdoorsDatLayout()[32].slot;
    low = high = door.SavedLines[slot].Empty() ? 32 : 33;
  }
  fuzz::Check(low > 0, "the read gave a kind that is not written back");
  fuzz::Check(doorenv::RewriteInfoFile(door).written, "the file was not rewritten");

  const auto written = fuzz::ReadFile(choice.name);
  fuzz::Check(written.has_value(), "the rewritten file is gone");
  const std::string& text = *written;
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lines;
    fuzz::Check(i > 0 && text[i - 1] == '\r', "a line does not end with CR LF");
  }
  if (lines < low || lines > high) {
    std::fprintf(stderr, "kind %d: %d lines, the table has %d to %d\n", door.InfoFileKind, lines,
                 low, high);
    fuzz::Fail("the rewritten file does not hold its table's lines");
  }
  fuzz::Check(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n",
              "the rewritten file does not end with CR LF");
  return 0;
}
