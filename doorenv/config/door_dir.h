#pragma once
// The door's working directory (DoorDir) and the directory it started in.

#include <cstddef>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"

namespace doorenv {

// The longest door directory: a DoorDir line naming a longer one is passed
// over, as a cut path would name another directory.
constexpr std::size_t kDoorDirLength = 79;

// Drops a final separator unless the value is a root ("C:\", "\").
std::string NormaliseDoorDir(std::string_view value);

// Keeps the current directory in StartDir so the exit can go back to it;
// leaves StartDir as it was when the current directory cannot be had.
void SaveStartDir(DoorContext& door);

// Changes into the door directory (a drive in front is mapped as every DOS
// path is); a failure is passed over.
void ChangeToDoorDir(std::string_view doorDir);

// Goes back to StartDir, if one was saved, and clears it.
void RestoreStartDir(DoorContext& door);

}  // namespace doorenv
