#include "doorenv/dropfile/info_file_choice.h"

#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_formats.h"
#include "platform/text_case.h"

namespace doorenv {
std::optional<std::size_t> FormatNamedBy(std::string_view path) {
  const std::string name = platform::UpperCase(path);
  constexpr std::string_view kDorinfo1 = "DORINFO1.DEF";
  if (name.ends_with(".DEF") && name.size() >= kDorinfo1.size() &&
      name.substr(name.size() - kDorinfo1.size(), 7) == "DORINFO") {
    return kNodeDorinfoIndex;  // whatever its node character
  }
  for (std::size_t index :
       {kChainTxtIndex, kSfdoorsDatIndex, kDoorSysIndex, kCallinfoBbsIndex, kDoor32SysIndex}) {
    if (name.ends_with(InfoFormats()[index].name)) return index;
  }
  return std::nullopt;
}

std::optional<std::size_t> ChooseNamedInfoFile(DoorContext& door,
                                               const platform::FileSystem& files) {
  const std::string_view path = door.DropFileOption;
  const auto index = FormatNamedBy(path);
  if (!index || !IsReadableFile(path, files)) return std::nullopt;
  door.InfoFilePath = path;
  door.InfoFileDir = path.substr(0, path.find_last_of("\\/") + 1);
  return index;
}

std::optional<std::size_t> ChooseInfoFile(DoorContext& door, const platform::FileSystem& files) {
  // The file the command line names; no other is looked for.
  if (!door.DropFileOption.empty()) return ChooseNamedInfoFile(door, files);
  if (IsReadableFile(door.BBSDir, files)) {
    if (auto index = FormatNamedBy(door.BBSDir)) {
      door.InfoFilePath = door.BBSDir;
      door.InfoFileDir.Clear();  // EXITINFO.BBS is then looked for here
      return index;
    }
  }
  const auto names = InfoFileNames(door.Node);
  // JoinPath passes over directories whose paths would not fit, so what is
  // found always fits InfoFilePath and InfoFileDir.
  const auto found = FindInfoFile(names, door.BBSDir, files);
  if (!found) return std::nullopt;
  door.InfoFilePath = found->path;
  door.InfoFileDir = found->directory;
  return found->index;
}

bool ChooseAndReadInfoFile(DoorContext& door, const platform::FileSystem& files) {
  const auto index = ChooseInfoFile(door, files);
  if (index && ReadInfoFile(*index, door, files)) return true;
  door.InfoFileKind = kNoInfoFile;
  return false;
}

}  // namespace doorenv
