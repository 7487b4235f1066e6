/*
 * Builds the whole report by replaying the door's start-up step by step and passing one
 * DoorContext through the checks. Options go in first, then the configuration file, then the drop
 * file, and later checks read what earlier ones left in the context. After that the path splits:
 * with a host's records only those are checked, otherwise the system files fill a locator whose
 * main directory and node count the user file, page, node and scan checks rely on. Errors in the
 * report decide the status; warnings do not.
 */
#include "lkpcheck/checker.h"

#include <memory>

#include "bbsdata/system_locator.h"
#include "door/activity_matcher.h"
#include "door/node_status.h"
#include "door/screen_layout.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/context/door_context.h"
#include "lkpcheck/board_check.h"
#include "lkpcheck/caller_check.h"
#include "lkpcheck/config_check.h"
#include "lkpcheck/control_check.h"
#include "lkpcheck/drop_file_findings.h"
#include "lkpcheck/exit_info_check.h"
#include "lkpcheck/host_check.h"
#include "lkpcheck/info_check.h"
#include "lkpcheck/nfs_check.h"
#include "lkpcheck/page_check.h"
#include "lkpcheck/report.h"
#include "lkpcheck/run_as.h"
#include "lkpcheck/scan_state_check.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/tcp_connect.h"

namespace lkpcheck {

const char kHelp[] =
    "Usage: lkpcheck [--as USER] [--node N] [--dropfile PATH] [--connect [HOST:]PORT]\n"
    "                <config.fil>\n"
    "       lkpcheck [--as USER] --init-board MAINDIR NODES\n"
    "   Run it as the board runs the door: in the door's directory, with the door's\n"
    "   options, argument and environment (TASK, DOSDRIVE_X, ...). It changes no file.\n"
    "   --as USER (as root) checks with the door's user's permissions.\n"
    "   --init-board writes SYSDAT2.DAT, SYSDAT1.DAT and the node directories of a new\n"
    "   board of NODES nodes into MAINDIR, for a host that writes none of them.\n"
    "   lkpcheck --version prints the version.\n";

namespace {

// Reports where and as whom the check runs, then the variables that are set. The --as case is
// tested before the root case, so a run switched to another user does not get the root warning.
void Environment(Report& report, std::string_view asUser) {
  report.Section("Environment");
  // One line: the drop file's section says where the node and the file came
  // from, so the board variables are listed only when set.
  const std::string here = "in " + platform::CurrentDirectory();
  // What the door's user may read and write is what counts: root may do
  // anything, so a check run as root finds no permission problem.
  if (!asUser.empty()) {
    report.Info(here + ", as " + CurrentUser() + ", from --as");
  } else if (RunsAsRoot()) {
    report.Info(here + ", as root");
    report.Warning("lkpcheck runs as root, who may read and write every file, so it cannot " +
                   std::string("tell what the door's own user may not; run it as that user, ") +
                   "or as root with --as USER");
  } else {
    report.Info(here + ", checked as " + CurrentUser() +
                ": run it as the user the board runs the door as (as root: --as USER)");
  }
  for (const char* name : {"TASK", "RA", "QUICK", "PCB", "BBS"}) {
    if (const auto value = platform::GetEnv(name)) {
      report.Info(std::string(name) + ": " + Quoted(*value));
    }
  }
  // Tries the 26 names DOSDRIVE_A to DOSDRIVE_Z and reports those that are set.
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string name = std::string("DOSDRIVE_") + drive;
    if (auto value = platform::GetEnv(name.c_str())) {
      report.Info(name + ": " + Quoted(*value) + " (" + drive + ": means this directory)");
    }
  }
}

// A text that does not parse as a target is quoted as it was typed, so the report line still shows
// what was given.
std::string ConnectTargetText(std::string_view text) {
  const auto target = platform::ParseTcpTarget(text);
  if (!target) return Quoted(text);
  return "port " + target->port + " of " + Quoted(target->host);
}

// The door's options, as the door takes them.
void CommandLine(Report& report, const doorenv::DoorContext& door) {
  // Returning before the section is opened keeps an empty heading out of the report. A
  // CommandLineNode of -1 means that no --node was given.
  if (door.CommandLineNode == -1 && door.DropFileOption.empty() && door.ConnectTo.empty()) return;
  report.Section("Command line");
  if (door.CommandLineNode != -1) {
    report.Info("--node " + std::to_string(door.CommandLineNode) +
                ": the node number, over TASK and the configuration's Node");
  }
  if (!door.DropFileOption.empty()) {
    report.Info("--dropfile " + Where(door.DropFileOption) +
                ": the drop file to read; no directory is searched");
  }
  if (!door.ConnectTo.empty()) {
    report.Info("--connect " + Quoted(door.ConnectTo) + ": after start-up the door connects to " +
                ConnectTargetText(door.ConnectTo) + " and takes that connection as the " +
                "caller's line (lkpcheck does not connect: the host lets one connection in)");
  }
}

// After the start-up the configuration's names replace the drop file's. A
// host's own records (LKHOST.CFG) name the board when neither does.
void Overrides(Report& report, const doorenv::DoorContext& door, bool hostNamesBoard) {
  // Tests whether the line was given, not whether it has text, so an empty SystemName line is
  // reported too.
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
  // A SystemName line that is given but empty counts as no name even when the drop file has one,
  // because the configuration's value replaces the drop file's.
  if (!named && !hostNamesBoard) {
    report.Warning(std::string("neither the configuration file nor the drop file gives the ") +
                   "board's name, so the screen's heading shows a blank line under \"Users " +
                   "currently online at the:\"; add a SystemName line to the configuration file");
  }
}

// The name of the last log-on line of the node's callers log.
std::optional<NodeCaller> LogCaller(const door::NodeDirTable& nodes,
                                    const door::ActivityTable& activities, int node) {
  // Node 1 is entry 0, so the range must be checked before node - 1 is used as an index; node 0
  // would otherwise wrap to a huge one.
  if (node < 1 || node > static_cast<int>(door::kNodeDirCount)) return std::nullopt;
  const std::string_view dir = nodes[static_cast<std::size_t>(node - 1)].View();
  if (dir.empty()) return std::nullopt;
  const door::ActivityMatcher matcher(activities);
  const auto findings = door::ReadNodeLog(dir, matcher);
  // No result here means that the log could not tell, and CheckCallerOnNode then stays silent. A
  // log that was read but gives no name returns an empty one, with the same effect.
  if (!findings) return std::nullopt;
  return NodeCaller{findings->name, "callers log"};
}

}  // namespace

// Runs the checks in an order that later ones depend on, so a new check belongs after the step
// that fills what it reads. It works in the current directory and environment, which must be those
// of the door.
CheckResult RunCheck(const door::DoorOptions& options, std::string_view asUser) {
  // Without a configuration file no check is run: the text is the usage and the status is kUsage.
  if (!options.configFile) {
    return {kUsage, kHelp};
  }
  Report report;
  Environment(report, asUser);
  // With LKHOST.CFG the host's records stand in for the DOS board files.
  const bool onHost = UsesHost();
  // Both lists stay unset on a host, and may be unset otherwise if their check yields nothing;
  // each use further down tests for that.
  const auto nodes = onHost ? std::nullopt : CheckNodeList(report);
  // Filled by CheckActionList and needed again by CheckPatternsAgainstLogs near the end.
  std::vector<std::string> patternLines;
  const auto activities = onHost ? std::nullopt : CheckActionList(report, &patternLines);

  auto door = std::make_unique<doorenv::DoorContext>();
  // Has to come before CommandLine, which reports the options from the context and not from the
  // options structure.
  door::ApplyDoorOptions(options, *door);
  CommandLine(report, *door);
  auto state = std::make_unique<doorenv::ConfigReaderState>();
  // Must be set before CheckConfigFile: the paging hours of a weekday are taken only if they are
  // for the day of this time.
  state->startedAt = platform::LocalNow();
  CheckConfigFile(report, *options.configFile, *door, *state);
  StartUpFacts facts;
  // When this fails the session's fields are not there to be examined, so the checks that need
  // them are skipped. The board's files are still checked, so one run reports their problems as
  // well.
  const bool started = CheckInfoFile(report, *door, &facts);
  if (started) {
    CheckExitInfo(report, *door);
    CheckWriteBack(report, *door);
    ReportFields(report, *door);
    Overrides(report, *door, onHost);
  }

  if (onHost) {
    const HostNodes host = CheckHost(report, *door);
    // The host's records supply the caller and the node count that the callers log and the locator
    // supply on a DOS board.
    if (started) CheckCallerOnNode(report, *door, facts, host.onNode, host.nodeCount);
    // A host run ends here, so none of the DOS board file checks below is reached.
    return {report.Errors() > 0 ? kDoorWouldNotStart : kDoorWouldStart, report.Text()};
  }
  bbsdata::SystemLocator locator;
  // Goes first among the board checks, as it fills the locator that gives CheckUserFile its main
  // directory and the later checks their node count. BBSDir comes from the start-up above.
  CheckSystemFiles(report, door->BBSDir, locator);
  CheckUserFile(report, locator.MainDir());
  if (nodes) {
    // Pages are looked for under the first node's directory, whichever node the door runs as.
    CheckPages(report, (*nodes)[0], door->Node, locator.NodeCount);
    CheckSharedMount(report, "the page directory", std::string((*nodes)[0].View()) + "\\MWORK");
  }
  if (nodes && activities) {
    CheckNodes(report, *nodes, *activities, locator);
    CheckScanState(report, *options.configFile, *nodes, *activities, locator);
    CheckPatternsAgainstLogs(report, *activities, patternLines,
                             RecentLogLines(*nodes, door::ShownNodeCount(locator.NodeCount)));
    // door->Node is the node the start-up settled on, so the log is consulted only after a
    // start-up that succeeded.
    if (started) {
      CheckCallerOnNode(report, *door, facts, LogCaller(*nodes, *activities, door->Node),
                        locator.NodeCount);
    }
  }
  // Only errors change the status; a report with nothing but warnings still gives kDoorWouldStart.
  return {report.Errors() > 0 ? kDoorWouldNotStart : kDoorWouldStart, report.Text()};
}

}  // namespace lkpcheck
