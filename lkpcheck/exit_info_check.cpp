/*
 * Reports which EXITINFO.BBS the door would pick up for this call and what comes of it. The path
 * is built from the drop file's directory, the size is looked up, and then the door's own reader
 * runs and changes the door context passed in. Its verdict is examined before the flag for a
 * successful read, so an old or foreign file gets its own explanation and not the one for an
 * unreadable record. The file on disk stays as it was.
 */
#include "lkpcheck/exit_info_check.h"

#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/exitinfo/exit_info.h"
#include "doorenv/exitinfo/exit_info_layout.h"
#include "lkpcheck/odd_files.h"
#include "platform/file_info.h"

namespace lkpcheck {
namespace {

// A kind outside the four cases is still reported, by its bare number, so an unfamiliar record
// stays visible in the report.
std::string KindName(std::uint8_t kind) {
  const std::string number = "kind " + std::to_string(kind);
  switch (kind) {
    case doorenv::kExitInfoBasic:
      return number + ", the basic record";
    case doorenv::kExitInfoList:
      return number + ", the record with the list tail";
    case doorenv::kExitInfoExtended:
      return number + ", the extended record";
    case doorenv::kExitInfoLarge:
      // The layout lookup is dereferenced unchecked, which relies on the large kind having an
      // entry in the layout table.
      return number + ", the " + std::to_string(doorenv::ExitInfoLayoutOfKind(kind)->length) +
             "-byte record";
    default:
      return number;
  }
}

}  // namespace

void CheckExitInfo(Report& report, doorenv::DoorContext& door) {
  if (door.LocalMode || door.InfoFileKind == doorenv::kCustomFile) {
    report.Info("EXITINFO.BBS: not read, the session does not come from a drop file");
    return;
  }
  const auto path = doorenv::JoinPath(door.InfoFileDir, "EXITINFO.BBS");
  if (!path) return;
  WarnOddDropFile(report, *path);
  const auto size = platform::FileSize(*path);
  if (!size) {
    // The drop file's directory is named with it.
    const std::string_view drop = door.InfoFilePath.View();
    // For a drop file C:\BBS\DOOR.SYS the last separator is at 6, so the first 7 characters,
    // C:\BBS\, are joined with the name. Without any separator npos + 1 wraps to 0 and the
    // directory part is empty.
    const bool beside =
        !drop.empty() &&
        doorenv::JoinPath(drop.substr(0, drop.find_last_of("\\/") + 1), "EXITINFO.BBS") == *path;
    report.Info("EXITINFO.BBS: " +
                (beside ? std::string("none beside the drop file") : "none at " + Where(*path)) +
                "; drop file only");
    return;
  }
  report.Info("EXITINFO.BBS: found at " + Where(*path) + ", " + std::to_string(*size) + " bytes");
  // Copied before the read, because the record's fields take over those of the drop file and the
  // warning below must quote the drop file's name.
  const std::string caller(door.UserName.View());
  // Reads only; the write-back is the exit's.
  const doorenv::ExitInfoReading reading = doorenv::ReadExitInfo(door);
  const std::string leftAlone =
      ": the door leaves it unread and untouched (and says so on standard error), and uses " +
      std::string("the drop file alone; have the board remove EXITINFO.BBS after each call ") +
      "(Synchronet: \"Modify User Data\" on the door), or remove it";
  if (reading.verdict == doorenv::ExitInfoVerdict::kOlderCall) {
    report.Warning("EXITINFO.BBS at " + Where(*path) + " is " + std::to_string(reading.olderBy) +
                   " seconds older than the drop file, so it was left by an earlier call" +
                   leftAlone);
    return;
  }
  if (reading.verdict == doorenv::ExitInfoVerdict::kOtherCaller) {
    report.Warning("EXITINFO.BBS at " + Where(*path) + " is for " + Quoted(reading.recordName) +
                   " but the drop file for " + Quoted(caller) + ", so it is another caller's" +
                   leftAlone);
    return;
  }
  if (!door.ExitInfoRead) {
    report.Warning("EXITINFO.BBS at " + Where(*path) + " holds no record the door can read (" +
                   std::to_string(*size) + " bytes; a record has at least " +
                   std::to_string(doorenv::kSmallestExitInfo) + "), so the door uses the drop " +
                   "file alone; remove the file or let the board write it again");
    return;
  }
  // InfoFileKind now holds the record's kind; before the read it told the kind of drop file.
  report.Info("EXITINFO.BBS: read as " + KindName(door.InfoFileKind) +
              ": its fields take over from the drop file, and it is written back at exit");
}

}  // namespace lkpcheck
