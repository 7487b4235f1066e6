/*
 * Checks what the drop file gave the session against its surroundings: whether a newer file lies
 * elsewhere, whether its node agrees with the one settled before, whether it can be written back
 * at exit, and whether a DOOR32.SYS handle is usable. These checks run on a door record already
 * filled from the drop file, read it without changing it, and put their findings in the report.
 * NoDropFileFix serves the other case, where no file was found, and returns advice as text. Paths
 * are kept in the door's DOS style for messages and turned into host paths just before a system
 * call.
 */
#include "lkpcheck/drop_file_findings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_write_back.h"
#include "lkpcheck/run_as.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/terminal_io.h"
#include "platform/text_case.h"

namespace lkpcheck {
namespace {

using doorenv::DoorContext;
using doorenv::NodeSource;

// Nothing when the file cannot be examined, which callers take as a reason to leave it out of the
// comparison.
std::optional<std::time_t> ModifiedAt(std::string_view dosPath) {
  struct stat st {};
  if (::stat(platform::HostPath(dosPath).c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

std::string DateText(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The directory a DOS-style path text names, resolved, for comparing two.
std::string RealDirectory(std::string_view dosDir) {
  // An empty path means the current directory. If the path cannot be resolved, the unresolved host
  // path is returned, so two spellings of a directory that does not exist may compare as
  // different.
  std::string host = platform::HostPath(dosDir);
  if (host.empty()) host = ".";
  char* real = ::realpath(host.c_str(), nullptr);
  if (real == nullptr) return host;
  // realpath allocates the result when given no buffer, so it is copied and then freed here.
  std::string resolved = real;
  std::free(real);
  return resolved;
}

// The separator is kept, so a file in the root gives "/" or "C:\" and not an empty or drive-only
// path. A bare name gives ".".
std::string ParentOf(std::string_view dosPath) {
  const std::size_t cut = dosPath.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string(".") : std::string(dosPath.substr(0, cut + 1));
}

std::string SourceText(NodeSource source) {
  switch (source) {
    case NodeSource::kCommandLine:
      return "--node";
    case NodeSource::kTask:
      return "TASK";
    case NodeSource::kConfiguration:
      return "the configuration's Node line";
    // Leaves the switch for the return at the end, which thus also answers for a value that has no
    // case.
    case NodeSource::kDefault:
      break;
  }
  return "the default";
}

// The node a DORINFOn.DEF name is for: 1 to 9, then A to Z for 10 to 35.
std::optional<int> DorinfoNode(std::string_view name) {
  // The length is 7 for DORINFO, 1 for the node character and 4 for .DEF. DORINFOB.DEF is node 11
  // ('B' - 'A' + 10), while DORINFO0.DEF names no node.
  const std::string upper = platform::UpperCase(name);
  if (upper.size() != 12 || !upper.starts_with("DORINFO") || !upper.ends_with(".DEF")) {
    return std::nullopt;
  }
  const char c = upper[7];
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return std::nullopt;
}

struct OtherDorinfo {
  std::string path;  // as the directory was written, with the file's name
  int node = 0;
};

// A DORINFOn.DEF for another node than the one searched for, in the first
// directory of the search that holds one.
std::optional<OtherDorinfo> FindOtherNodesDorinfo(const DoorContext& door) {
  for (const auto& where : doorenv::InfoSearchDirectories(door.BBSDir)) {
    const std::string host = platform::HostPath(where.directory);
    // The owning pointer closes the directory on every way out of the loop body, the early return
    // included.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.empty() ? "." : host.c_str()),
                                            ::closedir);
    if (!dir) continue;
    std::optional<OtherDorinfo> found;
    while (const dirent* entry = ::readdir(dir.get())) {
      const auto node = DorinfoNode(entry->d_name);
      // Node 1 is left out besides the door's own node, because the door accepts DORINFO1.DEF
      // whatever node it runs on, so that file is not one it missed.
      if (!node || *node == door.Node || *node == 1) continue;
      const auto path = doorenv::JoinPath(where.directory, entry->d_name);
      // Directory entries come in no fixed order, so the lowest node is chosen to give the same
      // advice on each run.
      if (path && (!found || *node < found->node)) found = OtherDorinfo{*path, *node};
    }
    if (found) return found;
  }
  return std::nullopt;
}

// The system answers for the real user of this process, so the result holds for the door only if
// it runs as the same user.
bool Writable(const std::string& hostPath, int mode) {
  return ::access(hostPath.c_str(), mode) == 0;
}

}  // namespace

// The line of the drop file that holds the node, looked up in the format's layout. A format other
// than these three leaves the layout empty and gives 0, which callers take as "no line to name".
int NodeLine(std::size_t index) {
  using namespace doorenv;
  std::span<const LayoutRow> layout;
  if (index == kDoorSysIndex) layout = DoorSysLayout();
  if (index == kSfdoorsDatIndex) layout = SfdoorsDatLayout();
  if (index == kDoor32SysIndex) layout = Door32SysLayout();
  for (const auto& row : layout) {
    if (row.field == Field::kNode) return row.line;
  }
  return 0;
}

void CheckStaleDropFile(Report& report, const DoorContext& door, std::span<const std::string> names,
                        std::time_t now) {
  const std::string chosen(door.InfoFilePath);
  const auto written = ModifiedAt(chosen);
  if (!written) return;
  // A file named with --dropfile was chosen on purpose, so no other directory is compared. Its age
  // is still checked below.
  if (door.DropFileOption.empty()) {
    const std::string chosenDir = RealDirectory(ParentOf(chosen));
    for (const auto& where : doorenv::InfoSearchDirectories(door.BBSDir)) {
      // Resolved paths are compared, so the chosen file's own directory is skipped even when the
      // search reaches it through a link or another spelling.
      if (RealDirectory(where.directory) == chosenDir) continue;
      const auto other = doorenv::FindNewestInDir(names, where.directory);
      if (!other) continue;
      const auto otherWritten = ModifiedAt(other->path);
      // Only a strictly newer file counts: two written in the same second give no warning.
      if (!otherWritten || *otherWritten <= *written) continue;
      report.Warning("the drop file read, " + Where(chosen) + " (written " + DateText(*written) +
                     "), is older than " + Where(other->path) + " (written " +
                     DateText(*otherWritten) + ", in the directory from " + where.origin +
                     "): the door takes the first directory of the search that holds one, so " +
                     "the caller gets an earlier call's name and time; remove the old file, or " +
                     "name the board's drop file with --dropfile");
      // One newer file is enough, and the age check is skipped, as this warning already explains
      // the old file better.
      return;
    }
  }
  // A file dated in the future gives a negative age and passes. The message shows whole hours, so
  // 100000 seconds read as 27.
  const std::time_t age = now - *written;
  if (age > kStaleDropFileSeconds) {
    report.Warning("the drop file read, " + Where(chosen) + ", was written " + DateText(*written) +
                   ", " + std::to_string(age / 3600) + " hours ago: a board writes it for " +
                   "each call just before it starts the door, so this one is likely left from " +
                   "an earlier call; check where the board writes the drop file for this node " +
                   "and have the door read it there (BBSDir, RA ... or --dropfile)");
  }
}

// settledNode is the node as it stood before the drop file was read, and door.Node the one after.
// A difference is worth a warning only if the first came from --node or TASK. From the default or
// the configuration it is expected and merely noted. With TASK=3 and a file for node 5, the door
// runs on 5 and the sysop is warned.
void CheckNodeAgreement(Report& report, const DoorContext& door, NodeSource settledFrom,
                        int settledNode, std::size_t index) {
  if (door.Node == settledNode) return;
  const int line = NodeLine(index);
  // index picks the row of the format table and must be that of the drop file actually read.
  const std::string file = std::string(doorenv::InfoFormats()[index].name) +
                           (line > 0 ? " line " + std::to_string(line) : std::string());
  if (settledFrom == NodeSource::kDefault) {
    report.Info("node " + std::to_string(door.Node) + ", from " + file);
    return;
  }
  // The configuration's Node stands in only where no drop file names one:
  // one LKP.CFG serves every node of a board whose drop files do.
  if (settledFrom == NodeSource::kConfiguration) {
    report.Info("node " + std::to_string(door.Node) + ", from " + file + " (the configuration's " +
                "Node " + std::to_string(settledNode) + " counts only where the drop file " +
                "names no node)");
    return;
  }
  report.Warning(SourceText(settledFrom) + " gives node " + std::to_string(settledNode) + " but " +
                 file + " says node " + std::to_string(door.Node) + ": the door " +
                 "runs on node " + std::to_string(door.Node) + " (the drop file's node wins), " +
                 "so the caller is shown node " + std::to_string(door.Node) + "'s page and " +
                 "paged as node " + std::to_string(door.Node) + "; if the caller is on node " +
                 std::to_string(settledNode) + ", this is another node's drop file: have the " +
                 "door read node " + std::to_string(settledNode) + "'s (its own directory, or " +
                 "--dropfile), else fix " + SourceText(settledFrom));
}

// The most telling cause comes first: another node's file lying in the search directories points
// to a wrong node number, whatever BBSDir says. Only without such a file does the advice turn to
// BBSDir, missing or set.
std::string NoDropFileFix(const DoorContext& door, NodeSource settledFrom) {
  if (const auto other = FindOtherNodesDorinfo(door)) {
    const std::string node = std::to_string(door.Node);
    const std::string theirs = std::to_string(other->node);
    const std::string why =
        settledFrom == NodeSource::kDefault
            ? "node " + node + " because neither TASK, --node nor a Node " + "line gives one"
            : "node " + node + ", from " + SourceText(settledFrom);
    const std::string own = doorenv::InfoFileNames(door.Node)[0];
    // For node 1 the first name looked for is already DORINFO1.DEF, so the alternative is left out
    // rather than named twice.
    return Where(other->path) + " is node " + theirs + "'s drop file, and the door looks for " +
           own + (own == "DORINFO1.DEF" ? "" : " (or DORINFO1.DEF)") + " as it runs on " + why +
           ": if the caller is on node " + theirs + ", start the door with TASK=" + theirs +
           " (or --node " + theirs + ")";
  }
  if (door.BBSDir.Empty()) {
    return "set BBSDir in the configuration file to the directory where the board writes the "
           "drop file, set RA to it on the door's command line, or name the file with "
           "--dropfile (or add LocalMode for a local test)";
  }
  return "check that the board writes the drop file (and under which name) into BBSDir " +
         Where(door.BBSDir) + " before it starts the door, or name the file with --dropfile " +
         "(or add LocalMode for a local test)";
}

void CheckWriteBack(Report& report, const DoorContext& door) {
  std::string path;
  std::string what;
  // EXITINFO.BBS takes precedence: if it was read, it is the file checked, and the drop file is
  // not looked at. Otherwise the drop file counts only if its kind has a write table.
  if (door.ExitInfoRead) {
    const auto exitInfo = doorenv::JoinPath(door.InfoFileDir, "EXITINFO.BBS");
    if (!exitInfo) return;
    path = *exitInfo;
    what = "EXITINFO.BBS";
  } else if (doorenv::WriteTableOfKind(door.InfoFileKind)) {
    path = std::string(door.InfoFilePath);
    what = "the drop file";
  } else {
    return;  // nothing is written back
  }
  const std::string host = platform::HostPath(path);
  const std::string user = CurrentUser();
  // The file comes before its directory because only this failure loses the caller's time. A
  // directory that cannot be written still allows rewriting in place.
  if (!Writable(host, W_OK)) {
    report.Warning(what + " " + Where(path) + " is not writable for " + user + ", so the door " +
                   "cannot rewrite it at exit and the board does not learn the caller's time " +
                   "in the door; give the door's user write permission");
    return;
  }
  // "/srv/bbs/DOOR.SYS" gives "/srv/bbs/". Without a slash the search returns npos, adding 1 wraps
  // it to 0, and the empty result becomes ".".
  std::string dir = host.substr(0, host.find_last_of('/') + 1);
  if (dir.empty()) dir = ".";
  // Replacing a file creates and renames entries in its directory, which takes both write and
  // search permission there.
  if (!Writable(dir, W_OK | X_OK)) {
    report.Info(what + "'s directory " + Where(dir) + " is not writable for " + user +
                ": the door rewrites the file in place rather than replacing it");
    return;
  }
  report.Info(what + " " + Where(path) + " and its directory are writable for " + user +
              ": the door rewrites it at exit");
}

// The cases are tried from the most specific down, and the first that fits ends the check:
// --connect, local with a handle, other types that are not telnet, telnet without a handle, and
// last telnet with one.
void CheckDoor32Handle(Report& report, const DoorContext& door) {
  if (door.InfoFileKind != doorenv::kDoor32Sys) return;
  constexpr std::uint8_t kCommTelnet = 2;
  static const char* const kCommTypes[] = {"local", "serial", "telnet"};
  const std::string type =
      std::to_string(door.CommType) + (door.CommType <= kCommTelnet
                                           ? std::string(" (") + kCommTypes[door.CommType] + ")"
                                           : std::string(" (unknown)"));
  const std::string handle = std::to_string(door.CommHandle);
  report.Info("DOOR32.SYS comm type " + type + ", handle " + handle);
  if (!door.ConnectTo.empty()) {
    report.Info("  --connect is given: the door connects to the host and does not use the handle");
    return;
  }
  constexpr std::uint8_t kCommLocal = 0;
  // Must come before the test for telnet below, which would report standard input and output for
  // type 0 without regard to the handle. Type 0 with handle 0 does go on to that test.
  if (door.CommType == kCommLocal && door.CommHandle > 0) {
    report.Info("  comm type 0 with a handle (as WWIV on Linux writes it for both of its exec " +
                std::string("modes): the door talks to the caller over socket ") + handle +
                " when the host says the door runs with the socket handed over (WWIV: a " +
                "DOOR32 (Socket) chain, see the WWIV board section) or, when the host does " +
                "not say, when standard input is no terminal; else on standard input and output");
    return;
  }
  if (door.CommType != kCommTelnet) {
    report.Info("  the caller is on standard input and output");
    return;
  }
  // A negative number can be no descriptor, so it is settled here and the socket test below sees
  // only 0 and up.
  if (door.CommHandle < 0) {
    report.Warning("DOOR32.SYS gives comm type 2 (telnet) but handle " + handle + ", so no " +
                   "socket is handed over and the door talks on standard input and output, " +
                   "where the caller may see nothing; a host that waits for the door to connect " +
                   "back (ENiGMA's io: socket) needs lkp --connect with the port it gives " +
                   "({srvPort}), any other must hand the caller's socket over or run the door " +
                   "on standard input and output (its stdio door type); the door says so on " +
                   "standard error");
    return;
  }
  // A descriptor number means something only within one process, so this looks at lkpcheck's own.
  // A failed test therefore gives a note and no warning.
  if (platform::IsSocket(door.CommHandle)) {
    report.Info("  handle " + handle + " is an open socket here: the door talks to the caller " +
                "over it, with telnet");
  } else {
    report.Info("  handle " + handle + " is no open socket in lkpcheck (it never is when " +
                "lkpcheck is run by hand); started by the host, the door talks over it when " +
                "it is the caller's socket, else on standard input and output, saying so " +
                "on standard error and standard output");
  }
}

}  // namespace lkpcheck
