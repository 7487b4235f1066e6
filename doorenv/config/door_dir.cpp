/*
 * Remembers the starting directory, moves to the door's and goes back; SaveStartDir must come
 * before ChangeToDoorDir, or the wrong directory is kept.
 */
#include "doorenv/config/door_dir.h"

#include "platform/dos_path.h"
#include "platform/environment.h"

namespace doorenv {

std::string NormaliseDoorDir(std::string_view value) {
  std::string dir(value);
  // "C:" without its separator would mean the drive's current directory, not its root.
  if (dir.size() > 1 && platform::IsSeparator(dir.back()) && dir[dir.size() - 2] != ':') {
    dir.pop_back();
  }
  return dir;
}

void SaveStartDir(DoorContext& door) {
  std::string current = platform::CurrentDirectory();
  if (!current.empty()) door.StartDir = std::move(current);
}

void ChangeToDoorDir(std::string_view doorDir) {
  (void)platform::ChangeDirectory(doorDir);
}

void RestoreStartDir(DoorContext& door) {
  if (door.StartDir.empty()) return;
  (void)platform::ChangeDirectory(door.StartDir);
  door.StartDir.clear();
}

}  // namespace doorenv
