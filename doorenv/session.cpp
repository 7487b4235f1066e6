/*
 * Starts the door session from whichever operation enters first. That entry either hands over to
 * the configuration hook or runs the start-up directly; the start-up settles the node, sets
 * defaults, fills the record from a local set-up or a drop file unless a custom file was read, and
 * then opens the connection. Every step works on the one record from Door().
 */
#include "doorenv/session.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "doorenv/config_keywords.h"
#include "doorenv/connection.h"
#include "doorenv/door_context.h"
#include "doorenv/info_file_search.h"
#include "doorenv/info_formats.h"
#include "doorenv/info_text.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace doorenv {
namespace {

[[noreturn]] void CriticalError(std::string_view text) {
  std::fputs("Critical Error [DoorEnv]: ", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputs("\n\n", stdout);
  std::fflush(stdout);
  // Boards read errorlevels 1 to 5 as the door environment's own reasons.
  std::exit(0);
}

// TASK wins over the configured node, where -1 means none; with neither, a nonzero Node stays and
// 0 becomes 1.
void SettleNode(DoorContext& door) {
  if (auto task = platform::GetEnv("TASK")) {
    door.Node = static_cast<std::int16_t>(InfoNumber(*task));
  } else if (door.ConfiguredNode != -1) {
    door.Node = door.ConfiguredNode;
  } else if (door.Node == 0) {
    door.Node = 1;
  }
}

void SetDefaults(DoorContext& door) {
  // A custom file has already filled the record, so only gaps are closed: a TimeLeft of 0 becomes
  // 30.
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
  door.TimeLeft = 60;
  if (door.ConfiguredSystemNameGiven) {
    door.City = door.ConfiguredSystemName;
  } else if (!door.SystemName.Empty()) {
    door.City = door.SystemName;
  } else {
    door.City = "Unknown Location";
  }
}

void ReadInformationFile(DoorContext& door) {
  const auto names = InfoFileNames(door.Node);
  auto found = FindInfoFile(names, door.BBSDir);
  if (found) {
    // ReadInfoFile reads from InfoFilePath, so the path must be stored first.
    door.InfoFilePath = found->path;
    door.InfoFileDir = found->directory;
  }
  if (!found || !ReadInfoFile(found->index, door)) {
    door.InfoFileKind = kNoInfoFile;
    CriticalError("Unable to read door information (drop) file.");
  }
}

void RunStartUp() {
  DoorContext& door = Door();
  door.SessionStart = platform::MonotonicSeconds();
  for (auto& slot : door.SavedLines) slot.Clear();
  // The node comes first because the drop file names are built from it; defaults precede the read
  // so that it can replace them.
  SettleNode(door);
  SetDefaults(door);
  door.SysopNext = 0;
  door.WantChat = 0;
  if (door.LocalMode) {
    StartLocalSession(door);
  } else if (door.InfoFileKind != kCustomFile) {
    ReadInformationFile(door);
  }
  if (door.SysopName.Empty()) door.SysopName = "Sysop";
  if (door.LocalMode && door.UserName.Empty()) {
    door.UserName = door.ConfiguredSysopNameGiven ? door.ConfiguredSysopName : door.SysopName;
  }
  OpenConnection(door);
}

}  // namespace

void StartSession() {
  DoorContext& door = Door();
  if (door.ConfigReadInProgress) return;
  // Tested before SessionStarted, which the first entry has already set; in the other order the
  // hook's re-entry would return without starting up.
  if (door.ConfigReentry) {
    door.ConfigReentry = false;  // the start-up runs once
    RunStartUp();
    return;
  }
  if (door.SessionStarted) return;
  door.SessionStarted = true;
  FillKeywordSlots(door);
  if (door.ConfigReader) {
    door.ConfigReader();
    return;
  }
  RunStartUp();
}

}  // namespace doorenv
