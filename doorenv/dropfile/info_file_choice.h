#pragma once
// Choosing the door information file for the session.

#include <cstddef>
#include <optional>
#include <string_view>

#include "doorenv/context/door_context.h"
#include "platform/file_system.h"

namespace doorenv {

// The format index (InfoFileIndex) a path names by its file name, when BBSDir
// names the information file itself: any DORINFOn.DEF, else CHAIN.TXT,
// SFDOORS.DAT, DOOR.SYS or CALLINFO.BBS at its end (letter case ignored).
std::optional<std::size_t> FormatNamedBy(std::string_view path);

// The file DropFileOption names (lkp --dropfile), when its name is a drop
// file's and it is readable: InfoFilePath is set to it and InfoFileDir to
// its directory (where EXITINFO.BBS is looked for). Nothing otherwise.
std::optional<std::size_t> ChooseNamedInfoFile(
    DoorContext& door, const platform::FileSystem& files = platform::RealFileSystem());

// Sets InfoFilePath and InfoFileDir for the file to read and gives its format
// index: the file DropFileOption names when it is set, else BBSDir itself
// when it names a readable information file, else the search over BBSDir,
// the current directory and the RA, QUICK, PCB and BBS directories. Nothing
// when no file is found.
std::optional<std::size_t> ChooseInfoFile(
    DoorContext& door, const platform::FileSystem& files = platform::RealFileSystem());

// Chooses and reads the information file; false when none is found, it does
// not open, a required line is missing or a read failed (InfoFileKind is
// then 100).
bool ChooseAndReadInfoFile(DoorContext& door,
                           const platform::FileSystem& files = platform::RealFileSystem());

}  // namespace doorenv
