#include "door/dos_node_source.h"

#include "bbsdata/user_file.h"
#include "door/node_rows.h"
#include "door/node_status.h"
#include "door/page_file.h"
#include "door/page_signature.h"
#include "doorenv/session/door_record.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/notice.h"
#include "platform/share_file.h"

namespace door {
namespace {

// The page format's message field: the typed text and five spaces.
constexpr std::string_view kMessagePadding = "     ";

// A page file with other names, or a link, is refused (see page_file.h);
// the board's log says so, for the page file failed to be used. True when
// it did.
bool LogRefusedPageFile(const std::string& path, std::string_view undone) {
  const platform::Entry entry = platform::EntryAt(path);
  std::string what;
  if (entry.kind == platform::EntryKind::kSymbolicLink) {
    what = "is a symbolic link";
  } else if (entry.kind == platform::EntryKind::kRegular && entry.names > 1) {
    what = "has " + std::to_string(entry.names) + " names (hard links)";
  } else {
    return false;
  }
  platform::WriteLogLine("page file " + platform::HostPath(path) + " " + what +
                         ", so it is refused: " + std::string(undone));
  return true;
}

}  // namespace

DosNodeSource::DosNodeSource(const NodeDirTable& nodeDirs, const ActivityTable& activities,
                             const bbsdata::SystemLocator& locator)
    : nodeDirs_(nodeDirs), locator_(locator), matcher_(activities) {}

std::optional<std::string> DosNodeSource::TakePendingPage() {
  auto page = ShowPendingPage(SharedDir(), caller_.node);
  if (!page && !refusalLogged_) {
    refusalLogged_ = LogRefusedPageFile(PageFilePath(SharedDir(), caller_.node),
                                        "no page for this node is shown or removed");
  }
  return page;
}

std::string DosNodeSource::StatusLine(int node) {
  return BuildNodeStatus(nodeDirs_[static_cast<std::size_t>(node - 1)], matcher_,
                         locator_.MainDir());
}

std::vector<std::string> DosNodeSource::StatusLines(int count) {
  std::vector<std::string_view> dirs;
  for (int node = 1; node <= count; ++node) {
    dirs.push_back(nodeDirs_[static_cast<std::size_t>(node - 1)]);
  }
  // Only read here, by the scans' threads: the signal handlers set these
  // flags, and the session ends at its next wait once the scans give up.
  const auto ending = [] {
    const doorenv::DoorContext& door = doorenv::Door();
    return door.TerminateSignalled != 0 || door.HangupSignalled != 0;
  };
  if (!storeLooked_) {
    store_ = ScanStateStore::ForDoor(doorenv::Door().ConfigFileName);
    storeLooked_ = true;
  }
  // Taken before the logs are read: a change while they are read is seen
  // by the next refresh.
  builtFrom_ = States(count);
  auto rows =
      BuildNodeRows(dirs, matcher_, locator_.MainDir(), ending, store_ ? &*store_ : nullptr);
  if (ending()) rows.clear();  // cut short: nothing to show before the session ends
  return rows;
}

std::string DosNodeSource::LogPath(int node) const {
  return CallersLogPath(nodeDirs_[static_cast<std::size_t>(node - 1)]);
}

std::vector<platform::FileState> DosNodeSource::States(int count) const {
  std::vector<platform::FileState> states;
  for (int node = 1; node <= count; ++node) {
    states.push_back(platform::StateOf(LogPath(node)));
  }
  states.push_back(platform::StateOf(bbsdata::UserFilePath(locator_.MainDir())));
  return states;
}

std::optional<std::vector<std::optional<std::string>>> DosNodeSource::RefreshedStatusLines(
    int count) {
  if (States(count) == builtFrom_) return std::nullopt;
  const std::vector<std::string> built = StatusLines(count);
  if (built.empty()) return std::nullopt;  // cut short by the session's end
  std::vector<std::optional<std::string>> rows(built.begin(), built.end());
  // A log that will not open gives the row of a log that names nobody:
  // only such rows are told apart.
  const std::string nobody = NodeStatusLine(CallerFindings{}, std::nullopt);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (*rows[i] != nobody) continue;
    const std::string log = LogPath(static_cast<int>(i) + 1);
    if (platform::TypeOf(log) != platform::FileType::kNone &&
        !platform::File::Open(log, platform::Access::kRead, platform::Share::kDenyNone)) {
      rows[i].reset();
    }
  }
  return rows;
}

PageOutcome DosNodeSource::DeliverPage(int node, std::string_view message) {
  const bool written = WritePage(SharedDir(), node,
                                 PageSignature(caller_.userName, caller_.alias, locator_.MainDir()),
                                 std::string(message) + std::string(kMessagePadding));
  if (!written) {
    LogRefusedPageFile(PageFilePath(SharedDir(), node),
                       "the page to node " + std::to_string(node) + " was not written");
  }
  return {written, written ? std::string() : PageNotDeliveredText(node)};
}

}  // namespace door
