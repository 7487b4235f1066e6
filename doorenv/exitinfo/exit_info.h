#pragma once
// EXITINFO.BBS: the binary record some boards leave next to the text door
// information file. Read once at start, it takes over from the text file;
// written back once at exit.

#include <cstdint>
#include <string>

#include "doorenv/context/door_context.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

namespace doorenv {

// What became of the EXITINFO.BBS beside the drop file.
enum class ExitInfoVerdict {
  kAbsent,      // no file
  kTaken,       // read: it takes over from the drop file
  kNoRecord,    // too short for a record, or its read failed
  kOlderCall,   // older than the drop file by more than kExitInfoSlackSeconds
  kOtherCaller  // names another caller than the drop file does
};

struct ExitInfoReading {
  ExitInfoVerdict verdict = ExitInfoVerdict::kAbsent;
  std::string path;          // where it was looked for
  std::string recordName;    // kOtherCaller: the caller the record names
  std::int64_t olderBy = 0;  // kOlderCall: seconds older than the drop file
};

// A board writes EXITINFO.BBS with the drop file; one older than the drop
// file by more than this was left by an earlier call (a door that wrote it
// back, a board that does not remove it).
constexpr std::int64_t kExitInfoSlackSeconds = 10;

// Reads JoinPath(InfoFileDir, "EXITINFO.BBS") when there is one that belongs
// to this call: takes the caller's fields, keeps the image for the exit and
// sets ExitInfoRead and InfoFileKind (1, 8, 2 or 11 by the file's size). A
// file shorter than its layout needs, or whose read fails, is treated as
// absent. One that is older than the drop file (InfoFilePath) by more than
// kExitInfoSlackSeconds, or names another caller than UserName (letter case
// and trailing blanks aside; when both name one), is left unread, and so is
// never written back. Whenever the file opened, PagePausing follows bit 2 of
// UserAttributes.
ExitInfoReading ReadExitInfo(DoorContext& door,
                             const platform::FileSystem& files = platform::RealFileSystem());

// With ExitInfoRead set: stores the session's fields into the image and
// replaces the file with its old bytes overlaid by the image, so the file
// never gets shorter and the bytes behind the image stay. Releases the image
// and clears ExitInfoRead. False when nothing was written (the file can no
// longer be opened for update, or the replacement failed: then the old file
// is left whole).
bool WriteExitInfo(DoorContext& door, const platform::WriteCall& write = {});

}  // namespace doorenv
