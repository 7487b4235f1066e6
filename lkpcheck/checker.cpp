#include "lkpcheck/checker.h"

#include <memory>

#include "bbsdata/system_locator.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/context/door_context.h"
#include "lkpcheck/board_check.h"
#include "lkpcheck/config_check.h"
#include "lkpcheck/control_check.h"
#include "lkpcheck/exit_info_check.h"
#include "lkpcheck/host_check.h"
#include "lkpcheck/info_check.h"
#include "lkpcheck/page_check.h"
#include "lkpcheck/report.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace lkpcheck {
namespace {

void Environment(Report& report) {
  report.Section("Environment");
  report.Info("current directory: " + platform::CurrentDirectory());
  for (const char* name : {"TASK", "RA", "QUICK", "PCB", "BBS"}) {
    const auto value = platform::GetEnv(name);
    report.Info(std::string(name) + ": " + (value ? Quoted(*value) : "not set"));
  }
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string name = std::string("DOSDRIVE_") + drive;
    if (auto value = platform::GetEnv(name.c_str())) {
      report.Info(name + ": " + Quoted(*value) + " (" + drive + ": means this directory)");
    }
  }
}

// After the start-up the configuration's names replace the drop file's. A
// host's own records (LKHOST.CFG) name the board when neither does.
void Overrides(Report& report, const doorenv::DoorContext& door, bool hostNamesBoard) {
  if (door.ConfiguredSystemNameGiven) {
    report.Info("SystemName shown: " + Quoted(door.ConfiguredSystemName) +
                " (from the configuration file)");
  }
  if (door.ConfiguredSysopNameGiven) {
    report.Info("SysopName: " + Quoted(door.ConfiguredSysopName) +
                " (from the configuration file)");
  }
  // DOOR.SYS and DOOR32.SYS carry no board name, and the hosts that write
  // only those leave the heading's second row blank.
  const bool named = door.ConfiguredSystemNameGiven ? !door.ConfiguredSystemName.Empty()
                                                    : !door.SystemName.Empty();
  if (!named && !hostNamesBoard) {
    report.Warning(std::string("neither the configuration file nor the drop file gives the ") +
                   "board's name, so the screen's heading shows a blank line under \"Users " +
                   "currently online at the:\"; add a SystemName line to the configuration file");
  }
}

}  // namespace

CheckResult RunCheck(const char* configFile) {
  if (configFile == nullptr) {
    return {kUsage,
            "Usage: lkpcheck <config.fil>\n"
            "   Run it as the board runs the door: in the door's directory, with the door's\n"
            "   argument and environment (TASK, DOSDRIVE_X, ...). It changes no file.\n"};
  }
  Report report;
  Environment(report);
  // With LKHOST.CFG the host's records stand in for the DOS board files.
  const bool onHost = UsesHost();
  const auto nodes = onHost ? std::nullopt : CheckNodeList(report);
  const auto activities = onHost ? std::nullopt : CheckActionList(report);

  auto door = std::make_unique<doorenv::DoorContext>();
  auto state = std::make_unique<doorenv::ConfigReaderState>();
  state->startedAt = platform::LocalNow();
  CheckConfigFile(report, configFile, *door, *state);
  const bool started = CheckInfoFile(report, *door);
  if (started) {
    CheckExitInfo(report, *door);
    ReportFields(report, *door);
    Overrides(report, *door, onHost);
  }

  if (onHost) {
    CheckHost(report, *door);
    return {report.Errors() > 0 ? kDoorWouldNotStart : kDoorWouldStart, report.Text()};
  }
  bbsdata::SystemLocator locator;
  CheckSystemFiles(report, door->BBSDir, locator);
  CheckUserFile(report, locator.MainDir());
  if (nodes) CheckPages(report, (*nodes)[0], door->Node, locator.NodeCount);
  if (nodes && activities) CheckNodes(report, *nodes, *activities, locator);
  return {report.Errors() > 0 ? kDoorWouldNotStart : kDoorWouldStart, report.Text()};
}

}  // namespace lkpcheck
