#pragma once
// The DOS board's files as the node source: each node's callers log with
// LKACTION.CFG's patterns, SYSDAT1.DAT's node count, USERS.DAT's aliases,
// and the page files below the first node directory.

#include <memory>
#include <vector>

#include "bbsdata/system_locator.h"
#include "door/activity_matcher.h"
#include "door/control_files.h"
#include "door/node_source.h"
#include "door/scan_state.h"
#include "platform/file_info.h"

namespace door {

class DosNodeSource : public NodeSource {
 public:
  // The tables and the locator must outlive the source.
  DosNodeSource(const NodeDirTable& nodeDirs, const ActivityTable& activities,
                const bbsdata::SystemLocator& locator);

  void SetCaller(const Caller& caller) override { caller_ = caller; }
  std::int16_t NodeCount() const override { return locator_.NodeCount; }
  std::string SystemName() const override { return {}; }
  std::optional<std::string> TakePendingPage() override;
  std::string StatusLine(int node) override;
  // The logs side by side, one thread each, and one pass over the user
  // file for all the names.
  std::vector<std::string> StatusLines(int count) override;
  // Built again only when a log or the user file has changed since.
  // A log that is there but will not open is a row not read.
  std::optional<std::vector<std::optional<std::string>>> RefreshedStatusLines(int count) override;
  std::optional<std::string> RefusePage(int) override { return std::nullopt; }
  PageOutcome DeliverPage(int node, std::string_view message) override;

  // The store of what is remembered of the logs, in place of the one the
  // session's configuration file gives (nothing: none).
  void UseScanState(std::optional<ScanStateStore> store) {
    store_ = std::move(store);
    storeLooked_ = true;
  }

 private:
  // Every node reads and writes its pages in the first node's directory.
  std::string_view SharedDir() const { return nodeDirs_[0]; }
  std::string LogPath(int node) const;
  // The states of the first `count` nodes' logs and of the user file.
  std::vector<platform::FileState> States(int count) const;

  const NodeDirTable& nodeDirs_;
  const bbsdata::SystemLocator& locator_;
  ActivityMatcher matcher_;
  Caller caller_;
  // What the door remembers of the logs; looked for once, on first use.
  std::optional<ScanStateStore> store_;
  bool storeLooked_ = false;
  // As they were when the rows were last built.
  std::vector<platform::FileState> builtFrom_;
  // A page file refused once is not logged again while the screen looks.
  bool refusalLogged_ = false;
};

}  // namespace door
