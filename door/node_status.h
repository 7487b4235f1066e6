#pragma once
// One node's row of the who-is-online screen.

#include <optional>
#include <string>
#include <string_view>

#include "door/activity_matcher.h"
#include "door/callers_log.h"
#include "door/scan_state.h"

namespace door {

constexpr std::string_view kWaitingForCall = "Waiting for call ...";
constexpr std::size_t kNameField = 22;
constexpr std::size_t kActivityField = 24;

// Who is on the node and what they are doing: the caller's name (the alias
// where the user file has a record) in a 22-character field, then the
// activity; "Waiting for call ..." when the node has no callers log.
std::string BuildNodeStatus(std::string_view nodeDir, const ActivityMatcher& matcher,
                            std::string_view mainDir);

// The first half of that: what the node's callers log says, nothing when the
// node has none. A log that cannot be read says nothing (empty findings).
// `onLatest` as for ScanCallersLog. With a store, the log is scanned from
// where its record says the last start left off (when the record fits) and
// a fresh record is kept for the next start.
std::optional<CallerFindings> ReadNodeLog(std::string_view nodeDir, const ActivityMatcher& matcher,
                                          const OnLatestFindings& onLatest = {},
                                          const StopRequested& stop = {},
                                          const ScanStateStore* store = nullptr);

// The node's callers log as DOS-style path.
std::string CallersLogPath(std::string_view nodeDir);

// What the store remembers of the node's log, for a report: whether its
// record fits the log and how far it reaches, or why not.
struct ScanRecordFinding {
  bool current = false;  // it fits, and the next start reads only what was added
  std::string text;
};
ScanRecordFinding DescribeScanRecord(std::string_view nodeDir, const ActivityMatcher& matcher,
                                     const ScanStateStore& store);

// The second half: the row for what the log said, with the alias found for
// the caller's name, if any.
std::string NodeStatusLine(const std::optional<CallerFindings>& findings,
                           const std::optional<std::string>& alias);

// A row from a host's own records: the name in the 22-character field, then
// the activity cut to 24 characters.
std::string CallerStatusLine(std::string_view name, std::string_view activity);

}  // namespace door
