#include "door/dos_node_source.h"

#include "door/node_rows.h"
#include "door/node_status.h"
#include "door/page_file.h"
#include "door/page_signature.h"
#include "doorenv/session/door_record.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/notice.h"

namespace door {
namespace {

// The page format's message field: the typed text and five spaces.
constexpr std::string_view kMessagePadding = "     ";

// A page file with other names, or a link, is refused (see page_file.h);
// the board's log says so, for the page file failed to be used.
void LogRefusedPageFile(const std::string& path, std::string_view undone) {
  const platform::Entry entry = platform::EntryAt(path);
  std::string what;
  if (entry.kind == platform::EntryKind::kSymbolicLink) {
    what = "is a symbolic link";
  } else if (entry.kind == platform::EntryKind::kRegular && entry.names > 1) {
    what = "has " + std::to_string(entry.names) + " names (hard links)";
  } else {
    return;
  }
  platform::WriteLogLine("page file " + platform::HostPath(path) + " " + what +
                         ", so it is refused: " + std::string(undone));
}

}  // namespace

DosNodeSource::DosNodeSource(const NodeDirTable& nodeDirs, const ActivityTable& activities,
                             const bbsdata::SystemLocator& locator)
    : nodeDirs_(nodeDirs), locator_(locator), matcher_(activities) {}

std::optional<std::string> DosNodeSource::TakePendingPage() {
  auto page = ShowPendingPage(SharedDir(), caller_.node);
  if (!page) {
    LogRefusedPageFile(PageFilePath(SharedDir(), caller_.node),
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
  auto rows =
      BuildNodeRows(dirs, matcher_, locator_.MainDir(), ending, store_ ? &*store_ : nullptr);
  if (ending()) rows.clear();  // cut short: nothing to show before the session ends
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
