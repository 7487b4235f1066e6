/*
 * Works out which drop file the door would read and why, reads it into the caller's DoorContext,
 * and reports each step with the fix for what fails. CheckInfoFile leads: it settles the node,
 * returns early for a local or custom-file session, then takes the file from --dropfile, from
 * BBSDir or from the directory search that ListSearch shows. CountInfoLines and RequiredLines
 * serve to explain a failed read. ReportFields prints from the same DoorContext, so it belongs
 * after CheckInfoFile has filled it.
 */
#include "lkpcheck/info_check.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "doorenv/dropfile/info_file_choice.h"
#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_layout.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/session/session.h"
#include "lkpcheck/drop_file_findings.h"
#include "lkpcheck/odd_files.h"
#include "platform/dos_stamp.h"
#include "platform/environment.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace lkpcheck {
namespace {

using doorenv::DoorContext;

// Shared by the errors that end the start-up, so they all describe the same outcome; the fix is
// appended after it.
constexpr std::string_view kCriticalStop =
    "the door stops with \"Critical Error [DoorEnv]: Unable to read door information (drop) "
    "file.\" (errorlevel 0) before the caller sees anything";

// Unpacks the DOS bit fields: the date holds years since 1980 from bit 9, the month in bits 5 to 8
// and the day in the low five; the time holds hours from bit 11, minutes from bit 5 and seconds
// halved. Date 22639 gives 44, 3 and 15, so 2024-03-15; time 28079 gives 13, 45 and 15, so
// 13:45:30. Odd seconds cannot occur.
std::string StampText(const platform::DosStamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (stamp.date >> 9),
                (stamp.date >> 5) & 15, stamp.date & 31, stamp.time >> 11, (stamp.time >> 5) & 63,
                (stamp.time & 31) * 2);
  return text;
}

// Holds nothing when the open fails, which callers use as the test for read permission. The share
// mode denies other programs nothing.
std::optional<platform::File> OpenForReading(std::string_view path) {
  return platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
}

int LastRequired(std::span<const doorenv::LayoutRow> layout) {
  int last = 0;
  for (const auto& row : layout) {
    if (row.presence == doorenv::Presence::kRequired) last = std::max(last, row.line);
  }
  return last;
}

// The indexes up to kDorinfo1Index are DORINFO names that differ only in the node digit, so they
// share one label. A higher index must lie within InfoFormats(), as it is not checked here.
std::string FormatName(std::size_t index) {
  if (index <= doorenv::kDorinfo1Index) return "DORINFOn.DEF";
  return std::string(doorenv::InfoFormats()[index].name);
}

std::string NumberField(std::string_view name, std::int64_t value) {
  return std::string(name) + ": " + std::to_string(value);
}

}  // namespace

doorenv::NodeSource SettleNode(Report& report, DoorContext& door) {
  // Must come first: it puts the node into door.Node, which the messages below print.
  const doorenv::NodeSource source = doorenv::SettleNode(door);
  switch (source) {
    case doorenv::NodeSource::kCommandLine:
      report.Info("node " + std::to_string(door.Node) +
                  ", from the command line's --node (over TASK and a Node line)");
      break;
    case doorenv::NodeSource::kTask:
      // Quotes the variable as it stands next to the number taken from it, so the sysop can
      // compare the two.
      report.Info("node " + std::to_string(door.Node) + ", from the TASK variable (" +
                  Quoted(platform::GetEnv("TASK").value_or("")) + ")");
      break;
    case doorenv::NodeSource::kConfiguration:
      report.Info("node " + std::to_string(door.Node) +
                  ", from the configuration file's Node line");
      break;
    case doorenv::NodeSource::kDefault:
      report.Info("node " + std::to_string(door.Node) +
                  " (neither TASK nor a Node line gives one)");
      break;
  }
  return source;
}

// The search, directory by directory; the file read is marked where it was
// found. True when it was.
bool ListSearch(Report& report, std::span<const std::string> names, std::string_view bbsDir,
                std::string_view chosen, std::string_view format) {
  // DORINFO1.DEF twice (node 1's own name and the stand-in) is listed once.
  std::vector<std::string> distinct;
  // The shortened list serves only for printing. FindNewestInDir is given the full `names`, and
  // the index it returns counts in that list, so it must not be applied to `distinct`.
  for (const auto& name : names) {
    if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) {
      distinct.push_back(name);
    }
  }
  const auto order = doorenv::InfoSearchDirectories(bbsDir);
  bool found = false;
  bool marked = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& dir = order[i];
    const std::string head =
        std::to_string(i + 1) + ". " + Where(dir.directory) + ", from " + dir.origin;
    // The first directory that gives a file ends the search, even if a later one holds a newer
    // file. Later directories are therefore looked at only for a remark.
    if (found) {
      // Only a drop file there tells the sysop something: one the door
      // never reaches, maybe the one the board writes now.
      if (const auto there = doorenv::FindNewestInDir(names, dir.directory)) {
        report.Info(head + ": not searched, though it holds " + names[there->index]);
      }
      continue;
    }
    if (platform::TypeOf(dir.directory) != platform::FileType::kDirectory) {
      report.Info(head + ": no such directory");
      continue;
    }
    report.Info(head + ":");
    int present = 0;
    bool takenHere = false;
    for (const auto& name : distinct) {
      const auto path = doorenv::JoinPath(dir.directory, name);
      if (!path) {
        report.Info("     " + name + ": path longer than " +
                    std::to_string(doorenv::kLongestInfoPath) + " characters, passed over");
        continue;
      }
      // Comes before the type test, because a FIFO or other special file is skipped there and
      // would otherwise go unmentioned. The type test in turn keeps such files away from the open
      // below, where a FIFO without a writer could block.
      WarnOddDropFile(report, *path);
      if (platform::TypeOf(*path) != platform::FileType::kRegular) continue;
      const auto stamp = platform::FileStamp(*path);
      // Compares the paths as text, so `chosen` must be spelled as JoinPath builds it. An empty
      // `chosen` means that no file was picked, and nothing is marked.
      const bool taken = !chosen.empty() && *path == chosen;
      takenHere = takenHere || taken;
      // The format is added only where it differs from the file's name: DOOR.SYS reads ": taken",
      // DORINFO1.DEF reads ": taken as DORINFOn.DEF".
      std::string text = "     " + name +
                         (!taken           ? ": found"
                          : format == name ? ": taken"
                                           : ": taken as " + std::string(format)) +
                         ", " + std::to_string(platform::FileSize(*path).value_or(0)) +
                         " bytes, stamp " + (stamp ? StampText(*stamp) : std::string("unknown"));
      if (!OpenForReading(*path)) {
        report.Warning(Where(*path) + " cannot be opened for reading, so the door passes it " +
                       "over; give the door's user read permission");
      }
      report.Info(text);
      ++present;
    }
    if (const auto best = doorenv::FindNewestInDir(names, dir.directory)) {
      // Said when there was a choice and the file is not marked above.
      if (present > 1 && !takenHere) {
        report.Info("   takes " + names[best->index] + " from this directory");
      }
      // Kept apart from `found`: a directory may give a file without the chosen path being among
      // those listed. The caller then names the file itself.
      marked = marked || takenHere;
      found = true;
    } else {
      report.Info("   none of the names here");
    }
  }
  // The names are spelled out only when nothing turned up, since the sysop then needs to know what
  // the board should have written.
  if (!found) {
    std::string looked;
    for (const auto& name : distinct) looked += (looked.empty() ? "" : ", ") + name;
    report.Info("names looked for, newest first, earlier names winning equal stamps: " + looked);
  }
  return marked;
}

// Counts through InfoFileReader so that the result matches the door's own reading. A file that
// cannot be opened counts as 0, the same as an empty one, so a caller who needs the difference
// must test the open separately.
int CountInfoLines(std::string_view path) {
  auto file = OpenForReading(path);
  if (!file) return 0;
  doorenv::InfoFileReader reader(*file);
  std::string line;
  int count = 0;
  while (reader.Read(line)) {
    // A piece without '\n' is either the file's last line or a line that goes on in the next
    // piece, and one more Read tells which. For "A\nB\nC" the count is 2 when C arrives; the next
    // Read fails and the result is 3. If it succeeds, both pieces count as one line. back() relies
    // on Read never returning true with an empty string.
    if (line.back() == '\n')
      ++count;
    else if (!reader.Read(line))
      return count + 1;  // a last line without its end
    else
      ++count;
  }
  return count;
}

// Finds the layout by the format's read function rather than by its name, so names that share a
// reader share a layout. A result of 0 makes the caller's "too few lines" test fail, which leads
// to its general message.
int RequiredLines(std::size_t index, std::string_view path) {
  using namespace doorenv;
  const auto formats = InfoFormats();
  if (index >= formats.size()) return 0;
  const auto read = formats[index].read;
  if (read == ReadDorinfo) return LastRequired(DorinfoLayout());
  if (read == ReadChainTxt) return LastRequired(ChainTxtLayout());
  if (read == ReadSfdoorsDat) return LastRequired(SfdoorsDatLayout());
  if (read == ReadCallinfoBbs) return LastRequired(CallinfoBbsLayout());
  if (read != ReadDoorSys) return 0;
  // DOOR.SYS has two layouts, and its first line decides between them. A file that starts with
  // "JOHN DOE" is held to the short one, whose last required line is 5.
  std::string first;
  if (auto file = OpenForReading(path)) InfoFileReader(*file).Read(first);
  const bool standard = IsDoorSysStandardForm(first);
  return LastRequired(standard ? DoorSysLayout() : DoorSysShortLayout());
}

bool CheckInfoFile(Report& report, DoorContext& door, StartUpFacts* facts) {
  using namespace doorenv;
  report.Section("Drop file");
  // The node comes before everything else because the list of file names is made from door.Node.
  const doorenv::NodeSource settledFrom = SettleNode(report, door);
  if (facts) facts->nodeFrom = settledFrom;
  // Set aside before the drop file is read, so that CheckNodeAgreement gets the settled node
  // whatever door.Node holds by then.
  const int settledNode = door.Node;
  if (door.LocalMode) {
    report.Info("LocalMode: no drop file is read; a local session with ANSI on and " +
                std::to_string(kLocalSessionMinutes) + " minutes");
    return true;
  }
  if (door.InfoFileKind == kCustomFile) {
    report.Info(
        "the custom information file declared in the configuration file was read; no "
        "other drop file is looked for");
    return true;
  }
  const auto names = InfoFileNames(door.Node);
  const bool namesFile = IsReadableFile(door.BBSDir);
  std::optional<std::size_t> chosen;
  bool searched = false;
  bool shown = false;  // the file read, marked in the search's list
  if (!door.DropFileOption.empty()) {
    const std::string named = door.DropFileOption;
    report.Info("--dropfile names the drop file: " + Where(named) + "; no directory is searched" +
                " and EXITINFO.BBS is looked for beside it");
    // The name is tested before the file itself, since the format is known only from the name. A
    // path that is both misnamed and missing is reported as misnamed.
    if (!FormatNamedBy(named)) {
      report.Error("--dropfile " + Where(named) + " is not named as a drop file (DORINFOn.DEF, " +
                   "CHAIN.TXT, SFDOORS.DAT, DOOR.SYS, CALLINFO.BBS or DOOR32.SYS, any letter " +
                   "case), so the door cannot tell its format: " + std::string(kCriticalStop) +
                   "; name the file the board writes");
      return false;
    }
    if (!IsReadableFile(named)) {
      const bool exists = platform::TypeOf(named) != platform::FileType::kNone;
      report.Error("--dropfile " + Where(named) +
                   (exists ? " is no ordinary file the door's user can read" : " does not exist") +
                   ": " + std::string(kCriticalStop) + "; give the path where the board " +
                   "writes the drop file (the host's placeholder for it, such as %f)");
      return false;
    }
  } else if (namesFile && FormatNamedBy(door.BBSDir)) {
    report.Info("BBSDir names the drop file itself: " + Where(door.BBSDir) +
                "; EXITINFO.BBS is then looked for in the current directory");
    WarnOddDropFile(report, door.BBSDir);
  } else {
    if (namesFile) {
      report.Warning("BBSDir " + Where(door.BBSDir) + " names a file that is no drop file by " +
                     "its name, so the door searches on as if it were a directory; set BBSDir " +
                     "to the directory holding the drop file");
    }
    // Has to run before ListSearch, which marks the chosen file by the door.InfoFilePath that this
    // call sets.
    chosen = ChooseInfoFile(door);
    searched = true;
    shown = ListSearch(report, names, door.BBSDir, chosen ? door.InfoFilePath.View() : "",
                       chosen ? FormatName(*chosen) : "");
  }
  // When the search above has already chosen, its result is reused; for --dropfile or a BBSDir
  // that names the file, the choice is made here.
  const auto index = searched ? chosen : ChooseInfoFile(door);
  if (!index) {
    report.Error("no drop file found in any directory searched: " + std::string(kCriticalStop) +
                 "; " + NoDropFileFix(door, settledFrom));
    return false;
  }
  const std::string path(door.InfoFilePath);
  if (!shown) report.Info("reads " + Where(path) + " as " + FormatName(*index));
  // Placed before the read, so an old file is pointed out even when reading it then fails.
  CheckStaleDropFile(report, door, names, std::time(nullptr));
  if (!ReadInfoFile(*index, door)) {
    const int lines = CountInfoLines(path);
    const int needed = RequiredLines(*index, path);
    if (!OpenForReading(path)) {
      report.Error(Where(path) + " cannot be opened for reading: " + std::string(kCriticalStop) +
                   "; give the door's user read permission");
    } else if (lines < needed) {
      report.Error(Where(path) + " has " + std::to_string(lines) + " lines but " +
                   FormatName(*index) + " needs at least " + std::to_string(needed) + " (line " +
                   std::to_string(lines + 1) + " is missing): " + std::string(kCriticalStop) +
                   "; have the board write the whole file");
    } else {
      report.Error(Where(path) + " could not be read as " + FormatName(*index) + " (a required " +
                   "line is missing): " + std::string(kCriticalStop) + "; have the board write " +
                   "the whole file");
    }
    return false;
  }
  CheckNodeAgreement(report, door, settledFrom, settledNode, *index);
  CheckDoor32Handle(report, door);
  // Filled only after a successful read. Local and custom-file sessions return true earlier and
  // leave these two fields as the caller set them.
  if (facts) {
    facts->fromDropFile = true;
    facts->dropFileGivesNode = NodeLine(*index) > 0;
  }
  return true;
}

// The password appears as "(none)" or as eight asterisks whatever its length, so the report gives
// away neither the text nor its size. A local session returns before the warnings, which speak of
// a drop file it never read. The three warnings are independent and can all appear together.
void ReportFields(Report& report, const DoorContext& d) {
  report.Section("User");
  if (d.LocalMode) {
    report.Info("a local session: the caller is the sysop, with ANSI on and " +
                std::to_string(doorenv::kLocalSessionMinutes) + " minutes");
    return;
  }
  // What the screen and the pages use, a few to a line; the board's own
  // bookkeeping (port, speed, file kind) only where it explains a problem.
  report.Info("UserName: " + Quoted(d.UserName) + ", Alias: " + Quoted(d.Alias) + ", City: " +
              Quoted(d.City) + ", Password: " + (d.Password.Empty() ? "(none)" : "********"));
  report.Info(NumberField("Node", d.Node) + ", " + NumberField("Security", d.Security) + ", " +
              NumberField("TimeLeft (minutes)", d.TimeLeft) + ", ANSI: " + (d.ANSI ? "on" : "off"));
  report.Info("SystemName: " + Quoted(d.SystemName) + ", SysopName: " + Quoted(d.SysopName));
  if (d.UserName.Empty()) {
    report.Warning("the drop file gives no caller name: the door cannot sign pages; check the " +
                   std::string("board's drop file settings"));
  }
  if (d.ANSI == 0) {
    report.Warning(
        "the drop file says the caller has no ANSI: the door shows its refusal " +
        std::string("screen and ends with errorlevel 1; the caller must switch ANSI on ") +
        "at the board");
  }
  if (d.TimeLeft <= 0) {
    report.Warning(
        "the drop file gives no time left (" + std::to_string(d.TimeLeft) + " " +
        "minutes): the door ends the session with errorlevel 3 as soon as it waits for a key");
  }
}

}  // namespace lkpcheck
