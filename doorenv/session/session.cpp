/*
 * Starts the session on the first door operation and fills the shared record. StartSession marks
 * the session started, then runs the start-up itself or hands over to the configuration reader,
 * which calls back in through ConfigReentry. PrepareSession does the part that needs no
 * connection: defaults, then local values or the information files, then fallbacks for what is
 * still empty. The port settings and the connection follow only if that succeeded; otherwise the
 * process ends with a notice.
 */
#include "doorenv/session/session.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_keywords.h"
#include "doorenv/config/port_settings.h"
#include "doorenv/dropfile/info_file_choice.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"
#include "doorenv/exitinfo/exit_info.h"
#include "doorenv/session/connection.h"
#include "doorenv/session/door_record.h"
#include "doorenv/session/exit_door.h"
#include "doorenv/session/time_limit.h"
#include "platform/environment.h"
#include "platform/notice.h"

namespace doorenv {

const char kInfoFileErrorText[] =
    "Critical Error [DoorEnv]: Unable to read door information (drop) file.\n\n";
const char kMemoryErrorText[] = "Critical Error [DoorEnv]: Not enough memory.\n\n";

namespace {

constexpr std::size_t kKeyBufferSize = 256;

[[noreturn]] void CriticalError(std::string_view text) {
  platform::WriteNotice(text);  // and to the host's log of the door's errors
  // Boards read errorlevels 1 to 5 as the door environment's own reasons.
  std::exit(0);
}

void SetDefaults(DoorContext& door) {
  // A custom file is not read during the start-up; its values are in the record by now, so the
  // general defaults below must not overwrite them. Only gaps are filled: no time left becomes 30
  // minutes.
  if (door.InfoFileKind == kCustomFile) {
    if (door.TimeLeft == 0) door.TimeLeft = 30;
    if (door.ComPort == -1) door.ModemBPS = 0;
    return;
  }
  door.ANSI = 0;
  door.AVATAR = 0;
  door.RIP = 0;
  door.UserAttributes = 6;
  door.ScreenLength = 23;
  door.PagePausing = 1;
  door.PageDuration = 15;
}

void StartLocalSession(DoorContext& door) {
  door.InfoFileKind = kNoInfoFile;
  door.ModemBPS = 0;
  door.ANSI = 1;
  door.TimeLeft = kLocalSessionMinutes;
  // A configured system name wins over the one already in the record.
  if (door.ConfiguredSystemNameGiven) {
    door.City = door.ConfiguredSystemName;
  } else if (!door.SystemName.Empty()) {
    door.City = door.SystemName;
  } else {
    door.City = "Unknown Location";
  }
}

// EXITINFO.BBS in InfoFileDir may take over from the text file just read;
// one it does not is named in the board's log.
void ReadExitInfoRecord(DoorContext& door) {
  const ExitInfoReading reading = ReadExitInfo(door);
  const std::string where = "EXITINFO.BBS at " + reading.path;
  const std::string rest = ": left unread and untouched, the drop file alone is used";
  switch (reading.verdict) {
    case ExitInfoVerdict::kOlderCall:
      platform::WriteLogLine(where + " is " + std::to_string(reading.olderBy) +
                             " seconds older than the drop file, so an earlier call's" + rest);
      break;
    case ExitInfoVerdict::kOtherCaller:
      platform::WriteLogLine(where + " is for " + reading.recordName + ", the drop file for " +
                             door.UserName.Str() + ", so another caller's" + rest);
      break;
    case ExitInfoVerdict::kNoRecord:
      platform::WriteLogLine(where + " holds no record that can be read, so the drop file " +
                             "alone is used");
      break;
    case ExitInfoVerdict::kAbsent:
    case ExitInfoVerdict::kTaken:
      break;
  }
}

void FinishStartUp(DoorContext& door) {
  if (door.SysopName.Empty()) door.SysopName = "Sysop";
  // Comes after the "Sysop" fallback, so a local caller without a name gets that at the least.
  if (door.LocalMode && door.UserName.Empty()) {
    door.UserName = door.ConfiguredSysopNameGiven ? door.ConfiguredSysopName : door.SysopName;
  }
  if (door.LogFileName.Empty()) door.LogFileName = "DOOR.LOG";
  door.InactivityTimeout = kDefaultInactivityTimeout;
  door.PagingStart = 1440;
  door.PagingEnd = 1440;
  ApplyColourDefaults(door);
  // Needs TimeLeft in its final form, so it follows the information files and the local defaults.
  ApplyMaximumDoorTime(door);
}

void RunStartUp() {
  DoorContext& door = Door();
  bool read = false;
  // Running out of memory gets its own message instead of being reported as an unreadable drop
  // file.
  try {
    read = PrepareSession(door);
  } catch (const std::bad_alloc&) {
    CriticalError(kMemoryErrorText);
  }
  if (!read) CriticalError(kInfoFileErrorText);
  ApplyPortSettings(door);
  OpenConnection(door);
  // Only a session that started whole has anything to write back.
  RegisterAtExitHook(door);
}

}  // namespace

// The first source that is set wins, with -1 meaning not set: with TASK present and ConfiguredNode
// 2, TASK decides. Without any of them the record's own Node stays, and 0 becomes 1.
NodeSource SettleNode(DoorContext& door) {
  if (door.CommandLineNode != -1) {
    door.Node = door.CommandLineNode;
    return NodeSource::kCommandLine;
  }
  if (auto task = platform::GetEnv("TASK")) {
    door.Node = static_cast<std::int16_t>(InfoNumber(*task));
    return NodeSource::kTask;
  }
  if (door.ConfiguredNode != -1) {
    door.Node = door.ConfiguredNode;
    return NodeSource::kConfiguration;
  }
  if (door.Node == 0) door.Node = 1;
  return NodeSource::kDefault;
}

bool PrepareSession(DoorContext& door) {
  door.SessionStart = door.SessionClock->MonotonicSeconds();
  for (auto& slot : door.SavedLines) slot.Clear();
  SettleNode(door);
  // Goes before the reading, so that whatever the information file supplies replaces a default.
  SetDefaults(door);
  door.PendingInput.reserve(kKeyBufferSize);
  door.SysopNext = 0;
  door.WantChat = 0;
  door.ChatReason.Clear();
  if (door.LocalMode) {
    StartLocalSession(door);
  } else if (door.InfoFileKind != kCustomFile) {
    // A failure leaves the record half filled; RunStartUp then ends the process before the
    // connection is opened.
    if (!ChooseAndReadInfoFile(door)) return false;
    RemoveWriteBackLeftovers(door);
    // Comes after the text file, since the record is judged by that file's age and caller.
    ReadExitInfoRecord(door);
  }
  FinishStartUp(door);
  return true;
}

void StartSession() {
  DoorContext& door = Door();
  // Door operations called while the configuration is being read must not begin a start-up on
  // settings that are still incomplete.
  if (door.ConfigReadInProgress) return;
  // Tested before SessionStarted, which the outer call has already set; in the other order the
  // start-up would never run after a configuration file.
  if (door.ConfigReentry) {
    door.ConfigReentry = false;  // the start-up runs once
    RunStartUp();
    return;
  }
  if (door.SessionStarted) return;
  // Set before any work, so that a door operation called during the start-up returns from here
  // instead of starting it again.
  door.SessionStarted = true;
  FillKeywordSlots(door);
  if (door.ConfigReader) {
    door.ConfigReader();
    return;
  }
  RunStartUp();
}

}  // namespace doorenv
