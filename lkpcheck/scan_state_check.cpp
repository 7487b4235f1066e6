#include "lkpcheck/scan_state_check.h"

#include <string>

#include "door/activity_matcher.h"
#include "door/node_status.h"
#include "door/scan_state.h"
#include "door/screen_layout.h"
#include "platform/file_info.h"
#include "platform/own_files.h"

namespace lkpcheck {

void CheckScanState(Report& report, std::string_view configFile, const door::NodeDirTable& nodes,
                    const door::ActivityTable& activities, const bbsdata::SystemLocator& locator) {
  // Part of the nodes' section: what the door remembers of their logs.
  if (door::ScanStateStore::TurnedOff()) {
    report.Info("remembered scans: turned off (LKP_NO_STATE), every start scans every callers " +
                std::string("log from its start"));
    return;
  }
  const std::string beside = door::ScanStateStore::BesideConfig(configFile);
  if (const auto problem = platform::OwnDirectoryProblem(beside)) {
    report.Warning(beside + " is not used for the door's state: " + *problem +
                   "; the door keeps it in " + door::ScanStateStore::InUserCache() +
                   " instead (make " + beside + " the door user's own, mode 0700)");
  }
  const auto store = door::ScanStateStore::ForDoor(configFile, false);
  if (!store) {
    report.Info("remembered scans: none yet; to be kept in " + beside + " (else " +
                door::ScanStateStore::InUserCache() + ")");
    return;
  }
  report.Info("remembered scans: kept in " + store->Dir() + " (one record per log and machine)");
  const door::ActivityMatcher matcher(activities);
  if (matcher.Candidates().FailedCheck()) {
    report.Warning("the scan library failed its known-answer check here: the door finds the " +
                   std::string("same rows by looking at every line, more slowly"));
  }
  const int shown = door::ShownNodeCount(locator.NodeCount);
  for (int k = 1; k <= shown && k <= static_cast<int>(door::kNodeDirCount); ++k) {
    const std::string dir(nodes[static_cast<std::size_t>(k - 1)].View());
    if (dir.empty() || !platform::FileSize(door::CallersLogPath(dir))) continue;
    report.Info("  node " + std::to_string(k) + ": " +
                door::DescribeScanRecord(dir, matcher, *store));
  }
}

}  // namespace lkpcheck
