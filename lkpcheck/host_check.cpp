/*
 * Follows the door's own route into the host board's records and reports what each step finds.
 * CheckHost loads LKHOST.CFG, opens the node source the door would use, tells it who is calling,
 * and hands it to the check for the configured board. That check loads the board's files again to
 * show the raw values, and asks the shared source for the finished rows and page refusals, so the
 * two can be compared. The board checks also fill in the HostNodes result, which goes back to the
 * caller with the node count and the name found on the caller's own node.
 */
#include "lkpcheck/host_check.h"

#include <dirent.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <variant>

#include "bbsdata/enigma/bridge_page.h"
#include "bbsdata/enigma/bridge_status.h"
#include "bbsdata/host_files.h"
#include "bbsdata/mystic/chat_file.h"
#include "bbsdata/mystic/mystic_board.h"
#include "bbsdata/mystic/pipe_codes.h"
#include "bbsdata/synchronet/board_texts.h"
#include "bbsdata/synchronet/node_file.h"
#include "bbsdata/synchronet/node_message.h"
#include "bbsdata/synchronet/node_record.h"
#include "bbsdata/synchronet/node_texts.h"
#include "bbsdata/synchronet/sbbs_board.h"
#include "bbsdata/synchronet/user_names.h"
#include "bbsdata/wwiv/chain_list.h"
#include "bbsdata/wwiv/instance_file.h"
#include "bbsdata/wwiv/instance_record.h"
#include "bbsdata/wwiv/location_text.h"
#include "bbsdata/wwiv/user_list.h"
#include "bbsdata/wwiv/wwiv_board.h"
#include "door/host_setting.h"
#include "door/host_source.h"
#include "door/screen_layout.h"
#include "lkpcheck/board_check.h"
#include "lkpcheck/run_as.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/file_info.h"
#include "platform/text_case.h"

namespace lkpcheck {
namespace {

using bbsdata::SbbsNodeField;

bool IsDirectory(std::string_view path) {
  return platform::TypeOf(path) == platform::FileType::kDirectory;
}

// A file whose size cannot be had is reported as not found, while an empty file is shown with 0
// bytes.
std::string Found(std::string_view path) {
  const auto size = platform::FileSize(path);
  return Where(path) + (size ? ", " + std::to_string(*size) + " bytes" : " (not found)");
}

// Whether the user lkpcheck runs as (the door's, with --as) may do this.
bool MayWrite(std::string_view dosPath, int mode) {
  // access() tests the real user and group ids, not the effective ones, so the answer concerns the
  // door's user only when the process runs with that user's real ids.
  return ::access(platform::HostPath(dosPath).c_str(), mode) == 0;
}

// Files are given with 660 or 640, directories with 2770. The leading 2 is the set-group-id bit,
// which makes new files in the directory inherit its group, so that the board and the door can
// both go on using them.
std::string GroupFix(std::string_view what, std::string_view mode) {
  return "put the door's user in the board's group and give " + std::string(what) +
         " that group with mode " + std::string(mode) + " (chgrp, chmod)";
}

std::string Number(std::uint32_t n) {
  return std::to_string(n);
}

// Both answers come from the source the door itself uses, so they depend on the caller set in
// CheckHost. An empty refusal means the page would be accepted.
void Rows(Report& report, door::NodeSource& source, int node) {
  report.Info("  row: " + Quoted(source.StatusLine(node)));
  const auto refusal = source.RefusePage(node);
  report.Info(refusal ? "  a page is refused: " + Quoted(*refusal) : "  a page is accepted");
}

// Goes from the board's configuration to its node records and then to the permissions a page
// needs. A missing file or directory gives a warning but does not end the check, so one run lists
// all the troubles it can find.
void CheckSynchronet(Report& report, const door::HostSetting& setting, door::NodeSource& source,
                     int ownNode, HostNodes& nodes) {
  const auto board = bbsdata::LoadSbbsBoard(setting.directory);
  if (!board) return;  // the door's own opening said why
  report.Section("Synchronet board");
  report.Info("main.ini: " + Found(bbsdata::SbbsMainIniPath(board->ctrlDir)));
  report.Info("name: " + Quoted(board->name) + " (shown when the configuration and drop file " +
              "give no SystemName)");
  report.Info("node count: " + std::to_string(board->NodeCount()) + " ([node_dir] entries)");
  // The check goes on with zero nodes: the per-node loops below simply do not run, and the record
  // count test compares with 0 and stays quiet.
  if (board->NodeCount() == 0) {
    report.Warning("main.ini lists no node under [node_dir]: the door shows node 1's row only " +
                   std::string("and pages nobody; check that LKHOST.CFG names the ctrl directory"));
  }
  report.Info("data directory: " + Where(board->dataDir) +
              (IsDirectory(board->dataDir) ? "" : " (not found)"));
  if (!IsDirectory(board->dataDir)) {
    report.Warning("Synchronet's data directory " + Where(board->dataDir) + " was not found: " +
                   "no names are shown and no page can be left; fix [dir] data in main.ini");
  }
  const std::string names = bbsdata::SbbsNameFilePath(board->dataDir);
  report.Info("name.dat: " + Found(names));
  if (!platform::FileSize(names)) {
    report.Warning("name.dat not found at " + Where(names) + ": callers' names are left empty");
  }
  const auto texts = bbsdata::SbbsTexts::Load(board->ctrlDir);
  report.Info(std::string("texts: ") + (texts.FromTextDat()
                                            ? "the board's text.dat"
                                            : "Synchronet's stock texts (no text.dat)"));
  report.Info("xtrn.ini: " + std::to_string(board->programs.size()) + " external programs");

  const std::string dab = bbsdata::SbbsNodeFilePath(board->ctrlDir);
  report.Info("node.dab: " + Found(dab));
  // A missing node.dab counts as 0 bytes, so the warning below then speaks of 0 records.
  const auto size = platform::FileSize(dab).value_or(0);
  // The product is taken in 64 bits to match the file size. The division in the message counts
  // whole records only: with four nodes and a file of two and a half records the test is true and
  // the message says 2 records for 4 nodes.
  if (size < static_cast<std::uint64_t>(board->NodeCount()) * bbsdata::kSbbsNodeRecordBytes) {
    report.Warning("node.dab holds " + std::to_string(size / bbsdata::kSbbsNodeRecordBytes) +
                   " records for " + std::to_string(board->NodeCount()) + " nodes: the others " +
                   "show waiting until their nodes first start");
  }
  auto file = bbsdata::OpenSbbsNodeFile(board->ctrlDir);
  // If node.dab could not be opened the loop ends at once, and no node gets a record line or a row
  // here.
  for (int node = 1; file && node <= board->NodeCount(); ++node) {
    const auto reading = bbsdata::ReadSbbsNodeRecord(*file, node);
    const std::string label = "node " + std::to_string(node);
    // A record past the end of the file is normal for a node that has not started yet, so it is
    // only information and its row is still shown below. A damaged record is a warning, and the
    // continue skips the row.
    if (reading.result == bbsdata::SbbsNodeRead::kBeyondFile) {
      report.Info(label + ": no record yet");
    } else if (reading.result == bbsdata::SbbsNodeRead::kUnreadable) {
      report.Warning(label + ": its record in node.dab is damaged or kept changing: its row " +
                     "shows nothing; Synchronet rewrites it when the node next starts");
      continue;
    } else {
      const auto& r = reading.record;
      // Only the caller's own node is kept for the result, and only when its record could be read.
      // The name is empty when the node is not in use or its user number is 0; looking up a name
      // for either would credit the node with somebody who is not on it.
      if (node == ownNode) {
        nodes.onNode = NodeCaller{r.InUse() && r.UserOn() != 0
                                      ? bbsdata::SbbsUserName(board->dataDir, r.UserOn())
                                      : std::string(),
                                  "record in node.dab"};
      }
      // The numbers are printed beside the texts made from them, so a wrong text can be traced to
      // the field it came from. Control codes are stripped from the activity before it is quoted
      // in the report.
      report.Info(
          label + ": status " + std::string(bbsdata::SbbsStatusName(r[SbbsNodeField::kStatus])) +
          ", user " + Number(r.UserOn()) + " " +
          Quoted(bbsdata::SbbsUserName(board->dataDir, r.UserOn())) + ", action " +
          Number(r[SbbsNodeField::kAction]) + " " +
          Quoted(bbsdata::SbbsStripControl(bbsdata::SbbsNodeActivity(*board, texts, r, node))) +
          ", flags " + bbsdata::SbbsMiscNames(r.Misc()) + ", " +
          bbsdata::SbbsConnectionName(static_cast<std::uint16_t>(r[SbbsNodeField::kConnection])));
    }
    // Record lines are printed for every readable node, but rows only up to the number the door
    // has room for.
    if (node <= door::kShownNodes) Rows(report, source, node);
  }

  report.Section("Pages (Synchronet node messages)");
  const std::string msgs = bbsdata::Below(board->dataDir, "msgs");
  report.Info("a page to node n is appended to " +
              Where(bbsdata::SbbsNodeMessagePath(board->dataDir, 1)) +
              " (n001 for node 1, and so on), in the board's NodeMsgFmt");
  if (!IsDirectory(msgs)) {
    // Creating a file needs both write and search permission on the directory, hence W_OK and X_OK
    // in the next test. A missing directory is told apart first, because changing modes would not
    // help there.
    report.Warning("the node message directory " + Where(msgs) + " was not found: every page " +
                   "fails; create it (Synchronet keeps its node messages there)");
  } else if (!MayWrite(msgs, W_OK | X_OK)) {
    report.Warning("the node message directory " + Where(msgs) + " is not writable for " +
                   CurrentUser() + ": pages to nodes without a waiting message fail; " +
                   GroupFix("the directory", "2770"));
  }
  for (int node = 1; node <= board->NodeCount(); ++node) {
    const std::string message = bbsdata::SbbsNodeMessagePath(board->dataDir, node);
    // An existing message file is appended to, so its own permission decides and not the
    // directory's. Nodes without a waiting message are skipped, as the directory test above covers
    // them.
    if (platform::FileSize(message) && !MayWrite(message, W_OK)) {
      report.Warning(Where(message) + " is not writable for " + CurrentUser() + ": pages to node " +
                     std::to_string(node) + " fail; " + GroupFix("the file", "660"));
    }
  }
  // The host looks at a node's messages only once its message bit is set.
  if (platform::FileSize(dab) && !MayWrite(dab, R_OK | W_OK)) {
    report.Warning("node.dab is not writable for " + CurrentUser() + ": no node can be told " +
                   "of a page, so every page is refused as not delivered; " +
                   GroupFix("node.dab", "660"));
  }
}

// The chains that run lkp, as WWIV will run them: how the caller reaches
// the door, and whether a second caller may come in while one is in it.
void CheckWwivChains(Report& report, const bbsdata::WwivBoard& board) {
  // A chains.json that cannot be read or parsed ends the check silently; its presence or absence
  // was already reported by the caller.
  const auto json = bbsdata::ReadWwivFile(bbsdata::WwivChainsPath(board.dataDir));
  const auto chains = json ? bbsdata::WwivChains(*json) : std::nullopt;
  if (!chains) return;
  bool found = false;
  for (std::size_t i = 0; i < chains->size(); ++i) {
    // Chains are numbered from 1 in the report, so index 0 is shown as chain 1.
    const auto& chain = (*chains)[i];
    if (!bbsdata::WwivChainRunsLkp(chain.filename)) continue;
    found = true;
    const std::string label = "chain " + std::to_string(i + 1) + " " +
                              Quoted(bbsdata::WwivStripColours(chain.description));
    report.Info(label + ": " + Quoted(chain.filename) + ", exec mode " +
                std::string(bbsdata::WwivExecModeName(chain.execMode)) + ", multi user " +
                (chain.multiUser ? "Yes" : "No"));
    // The mode decides how the door reaches the caller: over the socket handed on in DOOR32.SYS,
    // or over standard input and output. Every other mode gets the warning, which names the
    // command line options that go with each working mode.
    switch (chain.execMode) {
      case bbsdata::WwivExecMode::kSocket:
        report.Info("  the door talks to the caller over the socket DOOR32.SYS (%E) hands " +
                    std::string("over, whatever wwivd's standard input is"));
        break;
      case bbsdata::WwivExecMode::kStdio:
        report.Info("  the door talks on standard input and output (WWIV's pseudo-terminal), " +
                    std::string("never on the socket"));
        break;
      default:
        report.Warning(label + " has exec mode " +
                       std::string(bbsdata::WwivExecModeName(chain.execMode)) + ", which does " +
                       "not reach lkp on Linux: set Exec Mode to STDIO (with --node %N " +
                       "--dropfile %R) or DOOR32 (Socket) (with --dropfile %E)");
        break;
    }
    // Tested apart from the exec mode, so one chain can earn both warnings.
    if (!chain.multiUser) {
      report.Warning(label + " is not multi-user: while one caller is in it, WWIV turns " +
                     "every other away (\"Chain ... is in use on instance N. Try again " +
                     "later.\"); set Multi user to Yes in the chain editor");
    }
  }
  if (!found) {
    report.Info("no chain in chains.json runs lkp (its command line names no word \"lkp\")");
  }
}

// Goes through the same stages as the Synchronet check, but here each instance has a scratch
// directory of its own for pages, so the permission tests sit inside the node loop.
void CheckWwiv(Report& report, const door::HostSetting& setting, door::NodeSource& source,
               int ownNode, HostNodes& nodes) {
  const auto board = bbsdata::LoadWwivBoard(setting.directory);
  if (!board) return;
  report.Section("WWIV board");
  report.Info("config.json: " + Found(bbsdata::WwivConfigPath(board->rootDir)));
  report.Info("systemname: " + Quoted(board->systemName) + " (shown when the configuration " +
              "and drop file give no SystemName)");
  report.Info("data directory: " + Where(board->dataDir));
  const std::string instances = bbsdata::WwivInstanceFilePath(board->dataDir);
  report.Info("instance.dat: " + Found(instances));
  // One record of instance.dat does not stand for a node, so a file of five records gives a count
  // of 4. If the count cannot be had it becomes 0 and the instance loop does not run.
  const int count = bbsdata::WwivInstanceCount(board->dataDir).value_or(0);
  report.Info("node count: " + std::to_string(count) + " (instance.dat records less one)");
  const std::string users = bbsdata::WwivUserListPath(board->dataDir);
  report.Info("user.lst: " + Found(users));
  if (!platform::FileSize(users)) {
    report.Warning("user.lst not found at " + Where(users) + ": callers' names are left empty");
  }
  report.Info("chains.json: " + Found(bbsdata::WwivChainsPath(board->dataDir)));
  CheckWwivChains(report, *board);
  report.Info("scratch directories: " + Quoted(board->scratchFormat) + " below the root");

  for (int n = 1; n <= count; ++n) {
    const auto reading = bbsdata::ReadWwivInstance(board->dataDir, n);
    const std::string label = "instance " + std::to_string(n);
    // Any result but a whole record ends this instance's turn. Its scratch directory is then not
    // tested either, and if it is the caller's own node no name is recorded for it.
    if (reading.result != bbsdata::WwivInstanceRead::kRead) {
      report.Warning(label + ": its record could not be read whole: its row shows nothing");
      continue;
    }
    const auto& r = reading.record;
    if (n == ownNode) {
      // User number 0 or an instance that is not online gives an empty name, without a lookup in
      // the user list.
      nodes.onNode = NodeCaller{
          r.Online() && r.User() != 0
              ? bbsdata::WwivProperName(bbsdata::WwivUserHandle(board->dataDir, r.User()))
              : std::string(),
          "record in instance.dat"};
    }
    report.Info(label + ": user " + Number(r.User()) + " " +
                Quoted(bbsdata::WwivProperName(bbsdata::WwivUserHandle(board->dataDir, r.User()))) +
                ", flags " + bbsdata::WwivFlagNames(r.Flags()) + ", location " + Number(r.Loc()) +
                " " + Quoted(bbsdata::WwivLocationText(board->dataDir, r)) + ", subloc " +
                Number(r.SubLoc()));
    const std::string scratch = board->ScratchDir(n);
    report.Info("  pages go to " + Where(scratch) + " as msg<k>.json");
    // Each page is a new file, so what counts is whether the directory exists and admits new
    // entries. No message file needs testing, unlike the Synchronet check.
    if (!IsDirectory(scratch)) {
      report.Warning(label + ": its scratch directory " + Where(scratch) + " was not found: " +
                     "pages to it fail; WWIV makes it when the instance starts (or create it)");
    } else if (!MayWrite(scratch, W_OK | X_OK)) {
      report.Warning(label + ": its scratch directory " + Where(scratch) + " is not writable " +
                     "for " + CurrentUser() + ": pages to it fail; " +
                     GroupFix("the directory", "2770"));
    }
    if (n <= door::kShownNodes) Rows(report, source, n);
  }
}

// The page files in a directory of the module's (a kept one may carry a
// number after ".page").
int CountPages(std::string_view dir) {
  // Stays 0 when the directory cannot be opened, so a missing directory and an empty one look the
  // same to the caller.
  int count = 0;
  // The unique_ptr closes the directory on leaving the block, and does not call closedir when
  // opendir returned null.
  if (std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(platform::HostPath(dir).c_str()), ::closedir);
      d) {
    while (const dirent* entry = ::readdir(d.get())) {
      const std::string_view name = entry->d_name;
      // The leading dot test drops the entries . and .. along with hidden files. Searching for
      // .page anywhere in the name counts both 1700-2-1.page and 1700-2-1.page.3, but not the
      // subdirectory undelivered.
      if (name[0] != '.' && name.find(".page") != std::string_view::npos) ++count;
    }
  }
  return count;
}

// Being logged on is always stated, but visibility and availability only when they are missing, so
// an ordinary caller reads just "logged on".
std::string Flags(const bbsdata::EnigmaNode& line) {
  return std::string(line.authenticated ? "logged on" : "not logged on") +
         (line.visible ? "" : ", invisible") + (line.available ? "" : ", not available");
}

// Everything about the nodes comes from the one status file the module keeps refreshing, so its
// age is judged before its contents are relied on. Pages go the other way, as files left for the
// module to collect.
void CheckEnigma(Report& report, const door::HostSetting& setting, door::NodeSource& source,
                 int ownNode, HostNodes& nodes) {
  const auto reading = bbsdata::ReadEnigmaStatus(setting.directory);
  if (reading.result != bbsdata::EnigmaStatusRead::kRead) return;
  report.Section("ENiGMA board (the Lookabout module)");
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // Both times are signed 64-bit seconds, so a file time ahead of the clock gives a negative age
  // and does not wrap to a huge one.
  const std::int64_t age = now - reading.modified;
  report.Info("nodes.txt: " + Found(bbsdata::EnigmaStatusPath(setting.directory)) + ", refreshed " +
              std::to_string(age) + " seconds ago");
  if (bbsdata::EnigmaStatusIsStale(reading.modified, now)) {
    report.Warning("the Lookabout module has not refreshed nodes.txt for " + std::to_string(age) +
                   " seconds, so ENiGMA or the module is not running: every node shows " +
                   "waiting and no page is accepted; put the module in ENiGMA's mods folder " +
                   "with its lookabout block in config.hjson, and restart ENiGMA");
  }
  const auto& status = reading.status;
  report.Info("board: " + Quoted(status.boardName) + " (shown when the configuration and " +
              "drop file give no SystemName)");
  report.Info("node count: " + std::to_string(status.nodeCount) + " (the module's nodes " +
              "setting, else ENiGMA's maxConnections, else 8)");
  // A stale file tells who was on when the module last wrote it, not who is on now, so it must not
  // be used to name the caller on this node.
  if (!bbsdata::EnigmaStatusIsStale(reading.modified, now)) {
    const bbsdata::EnigmaNode* own = status.Node(ownNode);
    // The status may have no line for this node, so the pointer is tested before use. Somebody
    // connected but not yet logged on counts as no caller, and the name stays empty.
    nodes.onNode =
        NodeCaller{own && own->authenticated ? own->userName : std::string(), "line in nodes.txt"};
  }
  // This loop prints the lines the file holds, whatever their number. The next one goes by node
  // number up to the rows the door shows, so it also covers nodes for which the file has no line.
  for (const auto& line : status.nodes) {
    report.Info("node " + std::to_string(line.node) + ": " + Flags(line) + ", user " +
                Quoted(line.userName) + ", real name " + Quoted(line.realName) + ", location " +
                Quoted(line.location) + ", activity " + Quoted(line.activity) + ", " +
                std::to_string(line.minutesOn) + " minutes on");
  }
  for (int node = 1; node <= door::ShownNodeCount(source.NodeCount()); ++node) {
    report.Info("node " + std::to_string(node) + ":");
    Rows(report, source, node);
  }

  report.Section("Pages (files for the Lookabout module)");
  const std::string pages = bbsdata::EnigmaPagesPath(setting.directory);
  report.Info("a page is left in " + Where(pages) + " as <seconds>-<from node>-<k>.page; the " +
              "module shows it through ENiGMA's node messages within a second");
  if (!IsDirectory(pages)) {
    report.Warning("the pages directory " + Where(pages) + " was not found: every page fails; " +
                   "the module makes it when ENiGMA starts it");
    // Without the directory neither its permission nor its contents can be examined, so the check
    // ends here.
    return;
  }
  if (::access(platform::HostPath(pages).c_str(), W_OK | X_OK) != 0) {
    report.Warning("the pages directory " + Where(pages) + " is not writable: every page " +
                   "fails; give the door's user (the one ENiGMA runs as) write permission");
  }
  report.Info(std::to_string(CountPages(pages)) + " pages waiting for the module");
  // The same count serves for the kept pages. A directory that is not there gives 0, and then
  // nothing is said about it.
  const int kept = CountPages(bbsdata::Below(pages, "undelivered"));
  if (kept > 0) {
    report.Info(std::to_string(kept) + " pages the module could not deliver (their node took " +
                "no messages by then, or they were no page files) are kept in " +
                Where(bbsdata::Below(pages, "undelivered")));
  }
}

// The fix for a Synchronet or WWIV source the door could not open: the
// directory when the board's main file is not there, else the node file's
// own trouble.
std::string NodeFileFix(const door::HostSetting& setting) {
  const bool synchronet = setting.kind == door::HostKind::kSynchronet;
  std::string nodeFile;
  if (synchronet) {
    const auto board = bbsdata::LoadSbbsBoard(setting.directory);
    if (!board) return "line 2 must name Synchronet's ctrl directory (main.ini, node.dab)";
    nodeFile = bbsdata::SbbsNodeFilePath(board->ctrlDir);
  } else {
    const auto board = bbsdata::LoadWwivBoard(setting.directory);
    if (!board) return "line 2 must name the WWIV board's root (config.json; data/instance.dat)";
    nodeFile = bbsdata::WwivInstanceFilePath(board->dataDir);
  }
  const std::string name = synchronet ? "node.dab" : "instance.dat";
  if (platform::TypeOf(nodeFile) == platform::FileType::kNone) {
    return Where(nodeFile) + " does not exist yet: " +
           (synchronet ? "Synchronet writes it when its nodes first start"
                       : "WWIV writes it when an instance first starts") +
           "; start the board once";
  }
  // Synchronet's node.dab gets 660 because the door also writes to it when it leaves a page.
  // WWIV's instance.dat is asked for with 640, where reading is enough for the group.
  return "make " + name + " readable by the door's user (" + CurrentUser() +
         " here): " + GroupFix(name, synchronet ? "660" : "640");
}

// A drop file without a node line, and no --node or TASK: every node of a
// board of several is the same node to the door.
void CheckSettledNode(Report& report, const doorenv::DoorContext& door, int nodeCount) {
  // With fewer than two nodes no mix-up is possible, and a node given on the command line or
  // through TASK already settles the matter. CommandLineNode is -1 when none was given.
  if (nodeCount < 2 || door.CommandLineNode != -1 || platform::GetEnv("TASK")) return;
  const std::string path(door.InfoFilePath);
  // Cuts the directory off and ignores case: C:\BBS\dorinfo1.def becomes DORINFO1.DEF. A path
  // without a separator is kept whole, because npos + 1 is 0.
  const std::string name = platform::UpperCase(path.substr(path.find_last_of("/\\") + 1));
  // rfind with position 0 can match only at the start, which makes this a prefix test:
  // DORINFO1.DEF goes on to the warning, DOOR.SYS returns.
  if (name.rfind("DORINFO", 0) != 0) return;
  report.Warning("the door settles on node " + std::to_string(door.Node) + " from " + Where(path) +
                 ", which names no node, on a board of " + std::to_string(nodeCount) +
                 " nodes: every caller is node " + std::to_string(door.Node) +
                 ", so pages go out signed as node " + std::to_string(door.Node) +
                 "'s and a page to node " + std::to_string(door.Node) +
                 " is refused as the caller's own; give the node on the command line and " +
                 "name a drop file that holds it (WWIV: --node %N --dropfile %R, or " +
                 "--dropfile %E)");
}

// What to mend when the host's records would not open.
std::string OpenFix(const door::HostSetting& setting) {
  // Mystic leaves the switch for the code below, since its advice depends on why the board would
  // not load.
  switch (setting.kind) {
    case door::HostKind::kSynchronet:
    case door::HostKind::kWwiv:
      return NodeFileFix(setting);
    case door::HostKind::kEnigma:
      return "line 2 must name the dir of the lookabout block in ENiGMA's config.hjson, where "
             "the Lookabout module (in ENiGMA's mods folder, ENiGMA restarted) keeps nodes.txt";
    case door::HostKind::kMystic:
      break;
  }
  // Loaded a second time just to learn the reason. An unreadable mystic.dat points to the
  // directory or its permissions; any other problem is answered with the range of versions the
  // door can read.
  const auto read = bbsdata::LoadMysticBoard(setting.directory);
  if (read.problem == bbsdata::MysticBoardProblem::kUnreadable) {
    return "line 2 must name the Mystic root, the directory holding mystic.dat, readable by " +
           std::string("the door's user");
  }
  return "the door reads Mystic 1.10 A11 to A38 only (the GPL source's layout; later " +
         std::string("versions are not known here) and shows no rows from another version");
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

// Reads one chat file for each node, since this board keeps no common node file. As with the other
// boards, the raw values are printed first and the door's own row after them.
void CheckMystic(Report& report, const door::HostSetting& setting, door::NodeSource& source,
                 int ownNode, HostNodes& nodes) {
  const auto read = bbsdata::LoadMysticBoard(setting.directory);
  if (!read.board) return;
  const auto& board = *read.board;
  report.Section("Mystic board");
  report.Info("mystic.dat: " + Found(bbsdata::MysticConfigPath(board.rootDir)) + ", data version " +
              Quoted(read.version) + " (Mystic 1.10 A11 to A38)");
  report.Info("BBSName: " + Quoted(board.name) + " (shown when the configuration and drop " +
              "file give no SystemName)");
  report.Info("node count: " + std::to_string(board.nodeCount) +
              " (inetTNNodes, the telnet nodes)");
  // As with Synchronet, no nodes is a warning and not the end: the two directories are still
  // tested, and only the node loop has nothing to do.
  if (board.nodeCount == 0) {
    report.Warning("mystic.dat gives no telnet nodes: the door shows node 1's row only and pages " +
                   std::string("nobody; set the number of telnet nodes in Mystic's configuration"));
  }
  // The two directories share one test and one warning text, as the loss of either has the same
  // effect on the door.
  for (const auto& [label, dir] :
       {std::pair{"SystemPath", board.systemPath}, std::pair{"DataPath", board.dataPath}}) {
    report.Info(std::string(label) + ": " + Where(dir) + (IsDirectory(dir) ? "" : " (not found)"));
    if (!IsDirectory(dir)) {
      report.Warning(std::string("Mystic's ") + label + " " + Where(dir) + " was not found: " +
                     "no node shows a caller and no page can be left; check it in Mystic's " +
                     "configuration and line 2 of LKHOST.CFG");
    }
  }
  for (int node = 1; node <= board.nodeCount; ++node) {
    const auto reading = bbsdata::ReadMysticChat(board, node);
    const std::string label = "node " + std::to_string(node);
    const std::string chat = board.ChatPath(node);
    // No chat file is the usual state of an idle node and only information, while one that cannot
    // be read whole is a warning. Both still go on to the row below, so the report shows what the
    // door makes of them.
    if (reading.result == bbsdata::MysticChatRead::kNoFile) {
      report.Info(label + ": no " + Where(chat) + " (nobody on the node)");
    } else if (reading.result == bbsdata::MysticChatRead::kUnreadable) {
      report.Warning(label + ": " + Where(chat) + " could not be read whole: its row shows " +
                     "nothing; make it readable by the door's user");
    } else {
      const auto& c = reading.chat;
      if (node == ownNode) {
        // Pipe colour codes are taken out of the name, so that it can be compared as plain text. A
        // node whose record is not active yields an empty name.
        nodes.onNode = NodeCaller{c.Active() ? bbsdata::MysticStripPipes(c.Name()) : std::string(),
                                  "chat" + std::to_string(node) + ".dat"};
      }
      report.Info(label + ": active " + YesNo(c.Active()) + ", name " +
                  Quoted(bbsdata::MysticStripPipes(c.Name())) + ", action " +
                  Quoted(bbsdata::MysticStripPipes(c.Action())) + ", invisible " +
                  YesNo(c.Invisible()) + ", available " + YesNo(c.Available()) + ", in chat " +
                  YesNo(c.InChat()));
      const std::string temp = bbsdata::Below(board.systemPath, "temp" + std::to_string(node));
      const std::string waiting = board.MessagePath(node);
      // The order of the tests matters. An idle node may lack its temp directory without a
      // warning. Where a message file already waits, its own write permission decides and the
      // directory is not tested, because the page is appended. Only for an active node without
      // such a file must the directory let a new one be created.
      if (c.Active() && !IsDirectory(temp)) {
        report.Warning(label + ": its temp directory " + Where(temp) + " was not found: pages " +
                       "to it fail; Mystic makes it when the node starts");
      } else if (platform::FileSize(waiting)) {
        if (!MayWrite(waiting, W_OK)) {
          report.Warning(Where(waiting) + " is not writable for " + CurrentUser() +
                         ": pages to node " + std::to_string(node) + " fail; " +
                         GroupFix("the file", "660"));
        }
      } else if (c.Active() && !MayWrite(temp, W_OK | X_OK)) {
        report.Warning(label + ": its temp directory " + Where(temp) + " is not writable for " +
                       CurrentUser() + ": pages to it fail; " + GroupFix("the directory", "2770"));
      }
    }
    if (node <= door::kShownNodes) Rows(report, source, node);
  }
  report.Section("Pages (Mystic node messages)");
  report.Info("a page to node n is appended to " + Where(board.MessagePath(1)) +
              " (temp1 for node 1, and so on) as one NodeMsgRec, a user message signed with " +
              "the handle on this node; Mystic shows it when the caller next waits at a prompt");
}

}  // namespace

// The name is relative, so the working directory decides. Anything there under that name counts,
// even if it could not be read; CheckHost then reports the trouble.
bool UsesHost() {
  return platform::TypeOf("LKHOST.CFG") != platform::FileType::kNone;
}

// Returns what could be learned up to the point of failure. When the setting or the source will
// not open, the result keeps its default values, so callers must be ready for a node count and a
// caller that were never filled in.
HostNodes CheckHost(Report& report, const doorenv::DoorContext& door) {
  report.Section("LKHOST.CFG (host BBS)");
  HostNodes nodes;
  const auto read = door::LoadHostSetting();
  if (const auto* refusal = std::get_if<door::HostSettingError>(&read)) {
    // A copy is needed as the error is const. Its last character is dropped so that the text fits
    // inside the quotes of a longer sentence; pop_back requires that the message is not empty.
    std::string message = refusal->message;
    message.pop_back();
    report.Error("the door stops with \"" + message + "\" (errorlevel 1); line 1 names the host " +
                 "(Synchronet, WWIV, Mystic or ENiGMA), line 2 its directory (Synchronet: ctrl; " +
                 "WWIV: the root; Mystic: the root holding mystic.dat; ENiGMA: the Lookabout " +
                 "module's)");
    return nodes;
  }
  const auto* setting = std::get_if<door::HostSetting>(&read);
  // The setting can also be neither an error nor a host, and then there is nothing further to
  // check.
  if (!setting) return nodes;
  report.Info("host: " + std::string(door::HostName(setting->kind)) + ", directory " +
              Where(setting->directory));
  report.Info("LKNODES.CFG, LKACTION.CFG, SYSDAT1.DAT, SYSDAT2.DAT and USERS.DAT are not read");
  std::string error;
  auto source = door::OpenHostSource(*setting, error);
  if (!source) {
    report.Error("the door stops with \"" + error + "\" (errorlevel 1); " + OpenFix(*setting));
    return nodes;
  }
  // Has to come before the board checks, which ask this source for rows and refusals: a page to
  // the caller's own node is refused, and the source can tell which node that is only from here.
  source->SetCaller({door.Node, door.UserName.Str(), door.Alias.Str(), door.UserNumber});
  report.Info("rows shown: nodes 1 to " +
              std::to_string(door::ShownNodeCount(source->NodeCount())) + std::string(kWhoRows));
  // Taken from the source and not from the board's files, so the result carries the count the door
  // works with. It is set before the board check, which may return early.
  nodes.nodeCount = source->NodeCount();
  CheckSettledNode(report, door, source->NodeCount());
  // Each check adds the caller found on this node to the result through the reference. The source
  // was opened for this same setting, so the kind chosen here matches the board behind it.
  switch (setting->kind) {
    case door::HostKind::kSynchronet:
      CheckSynchronet(report, *setting, *source, door.Node, nodes);
      break;
    case door::HostKind::kWwiv:
      CheckWwiv(report, *setting, *source, door.Node, nodes);
      break;
    case door::HostKind::kMystic:
      CheckMystic(report, *setting, *source, door.Node, nodes);
      break;
    case door::HostKind::kEnigma:
      CheckEnigma(report, *setting, *source, door.Node, nodes);
      break;
  }
  return nodes;
}

}  // namespace lkpcheck
