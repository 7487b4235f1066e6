/*
 * Checks the board's files the way the door will use them and reports what it finds, with a remedy
 * in most warnings. CheckSystemFiles has to run first, because it fills the locator whose node
 * count and main directory CheckNodes reads. Each check stops once a fault leaves the later
 * questions without meaning, so one cause is not reported several times over. Plain facts go out
 * as Info, and things that cost the door a function as Warning.
 */
#include "lkpcheck/board_check.h"

#include <algorithm>

#include "bbsdata/user_file.h"
#include "door/activity_matcher.h"
#include "door/node_status.h"
#include "door/screen_layout.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace lkpcheck {
namespace {

bool IsDirectory(std::string_view path) {
  return platform::TypeOf(path) == platform::FileType::kDirectory;
}

std::string Size(std::uint64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

void CheckSystemFiles(Report& report, std::string_view bbsDir, bbsdata::SystemLocator& locator) {
  report.Section("Locator files");
  // Fills BBSPath, the main directory and NodeCount, all used below. The result matters only
  // later, when SYSDAT1.DAT turns out to be short.
  const bool complete = bbsdata::ReadSystemLocator(locator, bbsDir);
  const std::string sysdat2 = locator.BBSPath + "SYSDAT2.DAT";
  const std::string nodeCountLost =
      "NodeCount stays 0: only node 1's row is shown and no node can be paged";
  // Empty when no size can be had. A file of 0 bytes does have a size and falls to the length
  // check further down instead.
  const auto size2 = platform::FileSize(sysdat2);
  if (!size2) {
    // BBSDir is where SYSDAT2.DAT is read, whatever else finds the drop file.
    const std::string elsewhere =
        "the drop file can come from RA, QUICK, PCB, BBS or lkp --dropfile instead";
    const std::string initBoard =
        " (for a host that writes none, lkpcheck --init-board MAINDIR NODES writes it)";
    // Three causes need three remedies: no BBSDir at all, a BBSDir that names a file rather than a
    // directory, and a directory without SYSDAT2.DAT. The hint about --init-board is left out of
    // the second, where the setting itself has to change first.
    if (bbsDir.empty()) {
      report.Warning("BBSDir is not set, so SYSDAT2.DAT is looked for as " + Where(sysdat2) + ": " +
                     nodeCountLost + "; set BBSDir to the directory holding SYSDAT2.DAT" +
                     initBoard + "; " + elsewhere);
    } else if (platform::TypeOf(bbsDir) == platform::FileType::kRegular) {
      report.Warning("BBSDir names a file, " + Where(bbsDir) + ", so SYSDAT2.DAT is looked for " +
                     "as " + Where(sysdat2) + ", which cannot be: " + nodeCountLost + "; set " +
                     "BBSDir to the directory holding SYSDAT2.DAT and name the drop file with " +
                     "lkp --dropfile");
    } else {
      report.Warning("SYSDAT2.DAT not found at " + Where(sysdat2) + ": " + nodeCountLost +
                     "; set BBSDir in the configuration file to the directory holding " +
                     "SYSDAT2.DAT" + initBoard);
    }
    return;
  }
  // BBSDir, named with the configuration, is where it was found; its size
  // is said where it is wrong.
  std::string sysdat2Line =
      std::string("SYSDAT2.DAT") + (bbsDir.empty() ? " in the current directory" : "");
  // Only a file that is too short stops the check; a longer one passes, since the main directory
  // is taken from its first bytes.
  if (*size2 < bbsdata::kMainDirBytes) {
    report.Info(sysdat2Line);
    report.Warning("SYSDAT2.DAT is " + Size(*size2) + " long, not " +
                   std::to_string(bbsdata::kMainDirBytes) + ": " + nodeCountLost +
                   "; let the board's configuration program write it again");
    return;
  }
  const std::string mainDir(locator.MainDir());
  report.Info(sysdat2Line + ": main directory " + Quoted(mainDir));
  // The text normally ends at a NUL byte, so a main directory as long as the whole field means
  // none was found. The check goes on with that text because the door does the same.
  if (mainDir.size() == bbsdata::kMainDirBytes) {
    report.Warning("SYSDAT2.DAT holds no NUL byte: the door takes all " +
                   std::to_string(bbsdata::kMainDirBytes) + " bytes as the main directory; let " +
                   "the board's configuration program write it again");
  }
  const std::string sysdat1 = mainDir + "SYSDAT1.DAT";
  // The file name is simply appended, so a main directory of C:\BBS would lead to
  // C:\BBSSYSDAT1.DAT. An empty one is left to the next check, which has its own message.
  if (!mainDir.empty() && !platform::EndsWithSeparator(mainDir)) {
    report.Warning("SYSDAT2.DAT names the main directory " + Quoted(mainDir) + " without a " +
                   "final separator, so the door looks for SYSDAT1.DAT as " + Where(sysdat1) +
                   ": " + nodeCountLost + "; end the text in SYSDAT2.DAT with \"\\\" (or \"/\")");
  }
  if (mainDir.empty()) {
    report.Warning("SYSDAT2.DAT names no main directory: " + nodeCountLost +
                   " and aliases are not looked up; let the board's configuration program " +
                   "write it again");
    return;
  }
  const auto size1 = platform::FileSize(sysdat1);
  if (!size1) {
    // Without a final separator the warning above has already named the cause, so a second one
    // about the missing file would only repeat it.
    if (platform::EndsWithSeparator(mainDir)) {
      report.Warning("SYSDAT1.DAT not found at " + Where(sysdat1) + ": " + nodeCountLost +
                     "; fix the main directory in SYSDAT2.DAT or put SYSDAT1.DAT there");
    }
    return;
  }
  const std::string sysdat1Line = "SYSDAT1.DAT in the main directory";
  // The node count takes two bytes from kNodeCountOffset, so a file of kNodeCountOffset + 1 bytes
  // or fewer lacks at least its second byte. A longer file that is still short of a full record
  // loses other fields but keeps the count.
  if (!complete && *size1 < bbsdata::kSystemRecordBytes) {
    report.Warning("SYSDAT1.DAT is " + Size(*size1) + " long, not " +
                   std::to_string(bbsdata::kSystemRecordBytes) +
                   (*size1 <= bbsdata::kNodeCountOffset + 1
                        ? ": it ends before the node count, " + nodeCountLost
                        : std::string(": the node count is still read")) +
                   "; let the board's configuration program write it again");
  }
  report.Info(sysdat1Line + ": NodeCount: " + std::to_string(locator.NodeCount));
  // Applies only when the file was long enough to hold the count; otherwise the warning about its
  // length has already explained the 0.
  if (locator.NodeCount < 1 && *size1 > bbsdata::kNodeCountOffset + 1) {
    report.Warning("SYSDAT1.DAT gives " + std::to_string(locator.NodeCount) + " nodes: only " +
                   "node 1's row is shown and no node can be paged; set the number of nodes in " +
                   "the board's configuration");
  } else if (locator.NodeCount > door::kShownNodes) {
    // Rows and paging have separate ceilings, so more nodes can be paged than are shown, though
    // never more than the board has.
    const int paged = std::min<int>(locator.NodeCount, door::kHighestPageTarget);
    report.Info("the screen shows " + std::to_string(door::kShownNodes) + " node rows; nodes 1 " +
                "to " + std::to_string(paged) + " can be paged");
  }
}

// A missing main directory or user file is reported as Info, because the door runs without
// aliases. Only a file that is there but unreadable or damaged earns a warning.
void CheckUserFile(Report& report, std::string_view mainDir) {
  if (mainDir.empty()) {
    report.Info("no user file: without a main directory aliases are not looked up");
    return;
  }
  const std::string path = bbsdata::UserFilePath(mainDir);
  const auto size = platform::FileSize(path);
  if (!size) {
    // Many hosts keep no such file: nothing is wrong, the door only shows less.
    report.Info("no MWORK/USERS.DAT in the main directory: names from callers logs, drop file");
    return;
  }
  // The division counts whole records only; the bytes left over are dealt with at the end.
  report.Info("MWORK/USERS.DAT in the main directory, " + Size(*size) + ", " +
              std::to_string(*size / bbsdata::kUserRecordBytes) +
              (*size / bbsdata::kUserRecordBytes == 1 ? " record" : " records"));
  // Having a size does not prove the file can be read, so it is opened once as a trial and let go
  // again. Denying nothing to others keeps the trial from shutting out a board that is using the
  // file.
  if (!platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone)) {
    report.Warning("the user file cannot be opened for reading: no aliases are shown; give the " +
                   std::string("door's user read permission"));
  }
  if (const auto rest = *size % bbsdata::kUserRecordBytes; rest != 0) {
    report.Warning("the user file ends in a partial record of " + Size(rest) + ", which the " +
                   "door ignores (records are " + std::to_string(bbsdata::kUserRecordBytes) +
                   " bytes; the board may have been writing it, or the file is damaged)");
  }
}

// Goes through the whole node table and gives each node at most one line, from the first condition
// that fits: hidden, no line in LKNODES.CFG, directory missing, or the row itself.
void CheckNodes(Report& report, const door::NodeDirTable& nodes,
                const door::ActivityTable& activities, const bbsdata::SystemLocator& locator) {
  report.Section("Nodes");
  const int shown = door::ShownNodeCount(locator.NodeCount);
  const door::ActivityMatcher matcher(activities);
  // The nodes above the count are said together, not one line each.
  std::string rows = "rows shown: nodes 1 to " + std::to_string(shown);
  // With 3 rows shown, the nodes without one start at 4. When the node count is below 1 this part
  // is skipped, and the loop lists the hidden nodes singly instead.
  if (shown < static_cast<int>(door::kNodeDirCount) && locator.NodeCount >= 1) {
    const int first = shown + 1;
    const int last = static_cast<int>(door::kNodeDirCount);
    rows += "; " +
            (first == last ? "node " + std::to_string(first)
                           : "nodes " + std::to_string(first) + " to " + std::to_string(last)) +
            ": no row (NodeCount " + std::to_string(locator.NodeCount) + ")";
  }
  report.Info(rows + std::string(kWhoRows));
  // Nodes and the lines of LKNODES.CFG count from 1 but the table from 0, hence the k - 1 below.
  for (int k = 1; k <= static_cast<int>(door::kNodeDirCount); ++k) {
    const std::string dir(nodes[k - 1].View());
    const std::string node = "node " + std::to_string(k);
    // These nodes were already covered by the range in the summary line.
    if (k > shown && locator.NodeCount >= 1) continue;
    // A missing node count is named once, above; the rows it hides are
    // only listed.
    if (k > shown) {
      const bool there = !dir.empty() && IsDirectory(dir);
      report.Info(node + ": no row while the node count is " + std::to_string(locator.NodeCount) +
                  " (see above)" +
                  (dir.empty() ? "; LKNODES.CFG has no line for it"
                   : there     ? std::string()
                               : "; its directory " + Where(dir) + " is not there either"));
      continue;
    }
    // Tested before the directory check, so that an absent line is not reported as a directory
    // that cannot be found.
    if (dir.empty()) {
      report.Warning("LKNODES.CFG has no line for " + node + ": its row shows \"Waiting for " +
                     "call ...\" for ever; add line " + std::to_string(k) + " naming its " +
                     "directory");
      continue;
    }
    if (!IsDirectory(dir)) {
      report.Warning("LKNODES.CFG line " + std::to_string(k) + ": directory " + Where(dir) +
                     " not found, so " + node + " always shows \"Waiting for call ...\"; " +
                     "create it or fix the line");
      continue;
    }
    // Looked up separately because BuildNodeStatus returns only the text of the row, which does
    // not say whether a log was there. The row comes from the door's own function, so the report
    // quotes what the screen would show.
    const bool logThere = platform::FileSize(door::CallersLogPath(dir)).has_value();
    const std::string row = door::BuildNodeStatus(dir, matcher, locator.MainDir());
    // The row says what the log gave; only a missing log is worth a word.
    report.Info(node + ": " + Where(dir) +
                (logThere ? "" : ", callers log not found (normal until the node's first caller)") +
                ": " + Quoted(row));
  }
}

}  // namespace lkpcheck
