#pragma once
// EXITINFO.BBS: the binary record some boards leave next to the text door
// information file. Read once at start, it takes over from the text file;
// written back once at exit.

#include "doorenv/context/door_context.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

namespace doorenv {

// Reads JoinPath(InfoFileDir, "EXITINFO.BBS") when there is one: takes the
// caller's fields, keeps the image for the exit and sets ExitInfoRead and
// InfoFileKind (1, 8, 2 or 11 by the file's size). A file shorter than its
// layout needs, or whose read fails, is treated as absent. Whenever the file
// opened, PagePausing follows bit 2 of UserAttributes.
void ReadExitInfo(DoorContext& door,
                  const platform::FileSystem& files = platform::RealFileSystem());

// With ExitInfoRead set: stores the session's fields into the image and
// replaces the file with its old bytes overlaid by the image, so the file
// never gets shorter and the bytes behind the image stay. Releases the image
// and clears ExitInfoRead. False when nothing was written (the file can no
// longer be opened for update, or the replacement failed: then the old file
// is left whole).
bool WriteExitInfo(DoorContext& door, const platform::WriteCall& write = {});

}  // namespace doorenv
