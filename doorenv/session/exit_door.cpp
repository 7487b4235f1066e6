#include "doorenv/session/exit_door.h"

#include <algorithm>
#include <cstdlib>

#include "doorenv/config/door_dir.h"
#include "doorenv/dropfile/info_write_back.h"
#include "doorenv/exitinfo/exit_info.h"
#include "doorenv/session/connection.h"
#include "doorenv/session/door_record.h"
#include "doorenv/session/session.h"
#include "doorenv/session/session_time.h"
#include "platform/notice.h"
#include "platform/terminal_io.h"

namespace doorenv {
namespace {

constexpr long kMostMinutesUsed = 0xFFFF;  // the record's field is 16 bits

void SettleTime(DoorContext& door) {
  door.TimeLeft = static_cast<std::int16_t>(door.TimeLeft + door.TimeHeldBack);
  const long minutes = MinutesUsed(door);
  // Time the operator added comes off the time used, time taken away is
  // added; more added than used leaves 0, not a wrapped 16-bit number.
  const long used = long(door.TimeUsedToday) + door.StartTimeLeft - door.TimeLeft - minutes;
  door.TimeUsedToday = static_cast<std::uint16_t>(std::clamp(used, 0L, kMostMinutesUsed));
}

}  // namespace

void FinishSession(DoorContext& door, bool hangUp, const ExitServices& services) {
  if (door.Exiting) return;
  door.Exiting = true;  // from here a failing connection no longer ends the session
  CountTimeDown(door);
  SettleTime(door);
  door.ModemBPS = door.StartModemBPS;
  // Relative information-file paths were found from the start directory.
  RestoreStartDir(door);
  if (door.ExitInfoRead) WriteExitInfo(door, services.write);
  // Nothing once EXITINFO.BBS took over; a file left as it was is logged.
  const std::string notice = WriteBackNotice(door, RewriteInfoFile(door, services.write));
  if (!notice.empty()) platform::WriteLogLine(notice);
  for (auto& slot : door.SavedLines) slot.Clear();
  // The caller's terminal gets its plain colours while the line is still up.
  Send(door, "\x1b[0m");
  if (hangUp && door.ModemBPS != 0) {
    (services.dropCarrier ? services.dropCarrier : platform::DropCarrier)(door.InputFd,
                                                                          *door.SessionClock);
  }
  CloseConnection(door);
  door.SessionStarted = false;
}

void ExitDoor(int errorlevel, bool hangUp) {
  if (!Door().Exiting) StartSession();
  EndSession(Door(), errorlevel, hangUp);
}

void EndSession(DoorContext& door, int errorlevel, bool hangUp) {
  FinishSession(door, hangUp);
  std::exit(errorlevel);
}

void AtExitHook() {
  DoorContext& door = Door();
  if (door.SessionStarted) FinishSession(door, false);
}

void RegisterAtExitHook(DoorContext& door) {
  if (door.AtExitHookRegistered) return;
  door.AtExitHookRegistered = std::atexit(AtExitHook) == 0;
}

}  // namespace doorenv
