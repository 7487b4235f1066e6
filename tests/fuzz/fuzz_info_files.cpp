// Each door information format. Input: one byte, then the file. The byte's
// low three bits pick the format (InfoFormats() index, 7 taken as 0), bits 3
// and 4 how the file is looked for (BBSDir the board directory, BBSDir empty
// so the current directory is searched, BBSDir naming the file itself,
// BBSDir the board directory with a final '/'), bits 5 to 7 the node
// (0, 5, ... 35), which names the node's own DORINFOn.DEF.
//
// The file is held in memory, in the board directory C:\BBS (or the current
// directory when that is searched), and read twice: by ReadInfoFile with
// InfoFilePath set to it, and by ChooseAndReadInfoFile over the directory
// that holds only it. The search by name on disk (letter case, stamps, what
// is no ordinary file) is left to the unit tests.
// Checked beyond "no crash": a read that succeeds sets the format's kind and
// leaves every SavedLines slot within 80 characters; ChooseInfoFile finds the
// file under the format index its name gives; both reads succeed or fail
// together and, when they succeed, give the same fields and kept lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"
#include "doorenv/dropfile/info_file_choice.h"
#include "doorenv/dropfile/info_formats.h"
#include "fuzz_support.h"
#include "platform/memory_file_system.h"

namespace {

using doorenv::DoorContext;
using doorenv::Field;

DoorContext Fresh(int node) {
  DoorContext door;
  door.Node = static_cast<std::int16_t>(node);
  return door;
}

bool KindFits(std::size_t index, std::uint8_t kind) {
  switch (index) {
    case doorenv::kNodeDorinfoIndex:
    case doorenv::kDorinfo1Index:
      return kind == doorenv::kDorinfo;
    case doorenv::kChainTxtIndex:
      return kind == doorenv::kChainTxt;
    case doorenv::kSfdoorsDatIndex:
      return kind == doorenv::kSfdoorsDat;
    case doorenv::kDoorSysIndex:
      return kind == doorenv::kDoorSysPartial || kind == doorenv::kDoorSysShort ||
             kind == doorenv::kDoorSysFull;
    case doorenv::kCallinfoBbsIndex:
      return kind == doorenv::kCallinfoBbs;
    case doorenv::kDoor32SysIndex:
      return kind == doorenv::kDoor32Sys;
  }
  return false;
}

void CheckRead(const DoorContext& door, std::size_t index) {
  fuzz::Check(KindFits(index, door.InfoFileKind), "the read set another format's kind");
  for (const auto& slot : door.SavedLines) {
    fuzz::Check(slot.Size() <= doorenv::kSavedLineLength, "a kept line is longer than 80");
  }
}

void CheckSame(const DoorContext& a, const DoorContext& b) {
  for (int f = static_cast<int>(Field::kNone) + 1; f <= static_cast<int>(Field::kStatusLineNumber);
       ++f) {
    const auto field = static_cast<Field>(f);
    if (doorenv::FieldText(a, field) != doorenv::FieldText(b, field) ||
        doorenv::FieldNumber(a, field) != doorenv::FieldNumber(b, field)) {
      std::fprintf(stderr, "field %d differs\n", f);
      fuzz::Fail("the two reads of the same file give different fields");
    }
  }
  for (int i = 0; i < doorenv::kSavedLineSlots; ++i) {
    fuzz::Check(a.SavedLines[i] == b.SavedLines[i].View(),
                "the two reads of the same file keep different lines");
  }
  fuzz::Check(a.InfoFileKind == b.InfoFileKind && a.ANSI == b.ANSI && a.AVATAR == b.AVATAR &&
                  a.RIP == b.RIP && a.CommType == b.CommType && a.CommHandle == b.CommHandle &&
                  a.DoorSysLine5Form == b.DoorSysLine5Form && a.PagePausing == b.PagePausing,
              "the two reads of the same file give different settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = "C:\\BBS";
  static const bool envCleared = [] {
    for (const char* name : {"RA", "QUICK", "PCB", "BBS", "TASK"}) ::unsetenv(name);
    return true;
  }();
  (void)envCleared;
  if (size < 1) return -1;
  std::size_t index = data[0] & 7;
  if (index >= doorenv::InfoFormats().size()) index = 0;
  const int how = (data[0] >> 3) & 3;
  const int node = (data[0] >> 5) * 5;
  const std::string_view file = fuzz::Bytes(data + 1, size - 1);
  const std::vector<std::string> names = doorenv::InfoFileNames(node);
  const std::string& name = names[index];
  const std::string path = dir + "\\" + name;
  platform::MemoryFileSystem files;
  files.Add(how == 1 ? name : path, file);

  // Read directly.
  DoorContext direct = Fresh(node);
  direct.InfoFilePath = how == 1 ? name : path;
  const bool read = doorenv::ReadInfoFile(index, direct, files);
  if (read) CheckRead(direct, index);

  // Found and read as the start-up does.
  const auto placed = [&] {
    DoorContext door = Fresh(node);
    switch (how) {
      case 0:
        door.BBSDir = dir;
        break;
      case 2:
        door.BBSDir = path;
        break;
      case 3:
        door.BBSDir = dir + "/";
        break;
    }
    return door;
  };
  std::size_t expected = index;
  if (how == 2) {
    if (index == doorenv::kDorinfo1Index) expected = doorenv::kNodeDorinfoIndex;
  } else if (index == doorenv::kDorinfo1Index && names[doorenv::kNodeDorinfoIndex] == name) {
    expected = doorenv::kNodeDorinfoIndex;
  }
  DoorContext probe = placed();
  const auto found = doorenv::ChooseInfoFile(probe, files);
  fuzz::Check(found.has_value(), "the information file was not found");
  fuzz::Check(*found == expected, "the file was found under another format");

  DoorContext chosen = placed();
  const bool chosenRead = doorenv::ChooseAndReadInfoFile(chosen, files);
  fuzz::Check(chosenRead == read, "found and read, the file reads otherwise than directly");
  if (read) {
    CheckRead(chosen, expected);
    CheckSame(direct, chosen);
  } else {
    fuzz::Check(chosen.InfoFileKind == doorenv::kNoInfoFile, "a failed read left a kind");
  }
  return 0;
}
