/*
 * Reports where the door's remembered scans are kept and which callers logs have a record that is
 * not current. It returns early when the feature is turned off or no store exists yet. Otherwise
 * it checks the nodes one by one, gathers the findings that stand out, and writes the general line
 * before them, since that line's wording depends on whether there were any.
 */
#include "lkpcheck/scan_state_check.h"

#include <string>
#include <utility>
#include <vector>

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
  // A problem here does not end the check: the warning names the directory used instead, and the
  // store is still looked up below.
  if (const auto problem = platform::OwnDirectoryProblem(beside)) {
    report.Warning(beside + " is not used for the door's state: " + *problem +
                   "; the door keeps it in " + door::ScanStateStore::InUserCache() +
                   " instead (make " + beside + " the door user's own, mode 0700)");
  }
  // The configuration file's path is in its own section.
  const std::string name(configFile.substr(configFile.find_last_of("\\/") + 1));
  // Shortens the directory beside the configuration file to a fixed phrase and leaves others in
  // full. For a configFile without a separator, find_last_of gives npos, and npos + 1 wraps to 0,
  // so name is the whole text.
  const auto where = [&](const std::string& dir) {
    return dir == beside ? ".lkpstate beside " + name : dir;
  };
  const auto store = door::ScanStateStore::ForDoor(configFile, false);
  if (!store) {
    report.Info("remembered scans: none yet; to be kept in " +
                where(door::ScanStateStore::WouldKeepIn(configFile)));
    return;
  }
  const door::ActivityMatcher matcher(activities);
  // Records that fit are the usual case, said once; the others each get
  // their node's line.
  std::vector<std::pair<int, std::string>> odd;
  const int shown = door::ShownNodeCount(locator.NodeCount);
  // Node k uses entry k - 1. The second bound keeps the index inside the table when more nodes are
  // shown than it has entries.
  for (int k = 1; k <= shown && k <= static_cast<int>(door::kNodeDirCount); ++k) {
    const std::string dir(nodes[static_cast<std::size_t>(k - 1)].View());
    // A node without a directory, or whose callers log has no size to read, is passed over
    // silently.
    if (dir.empty() || !platform::FileSize(door::CallersLogPath(dir))) continue;
    auto finding = door::DescribeScanRecord(dir, matcher, *store);
    if (!finding.current) odd.emplace_back(k, std::move(finding.text));
  }
  report.Info("remembered scans: kept in " + where(store->Dir()) +
              (odd.empty() ? "; every record fits its log" : " (one record per log and machine)"));
  if (matcher.Candidates().FailedCheck()) {
    report.Warning("the scan library failed its known-answer check here: the door finds the " +
                   std::string("same rows by looking at every line, more slowly"));
  }
  // These are info lines, not warnings, so a record that is not current leaves the summary's
  // counts alone.
  for (const auto& [node, text] : odd) report.Info("  node " + std::to_string(node) + ": " + text);
}

}  // namespace lkpcheck
