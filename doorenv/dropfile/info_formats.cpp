#include "doorenv/dropfile/info_formats.h"

#include <cstdio>

namespace doorenv {
namespace {

const InfoFormat kFormats[] = {
    {"DORINFO1.DEF", ReadDorinfo},  // the node's own name replaces this one
    {"DORINFO1.DEF", ReadDorinfo},
    {"CHAIN.TXT", ReadChainTxt},
    {"SFDOORS.DAT", ReadSfdoorsDat},
    {"DOOR.SYS", ReadDoorSys},
    {"CALLINFO.BBS", ReadCallinfoBbs},
    // Last, so a board that also leaves one of the older files keeps its
    // choice unless DOOR32.SYS is strictly newer.
    {"DOOR32.SYS", ReadDoor32Sys},
};

}  // namespace

std::span<const InfoFormat> InfoFormats() {
  return kFormats;
}

std::string NodeDorinfoName(int node) {
  char name[16];
  if (node >= 0 && node <= 9) {
    std::snprintf(name, sizeof name, "DORINFO%d.DEF", node);
  } else if (node >= 10 && node <= 35) {
    std::snprintf(name, sizeof name, "DORINFO%c.DEF", static_cast<char>(node + 55));
  } else {
    return "DORINFO1.DEF";
  }
  return name;
}

std::vector<std::string> InfoFileNames(int node) {
  std::vector<std::string> names;
  for (const auto& format : kFormats) names.emplace_back(format.name);
  names[kNodeDorinfoIndex] = NodeDorinfoName(node);
  return names;
}

bool ReadInfoFile(std::size_t index, DoorContext& door, const platform::FileSystem& files) {
  if (index >= std::size(kFormats)) return false;
  auto file = files.OpenForReading(door.InfoFilePath, platform::Share::kCompat);
  return file && kFormats[index].read(*file, door);
}

}  // namespace doorenv
