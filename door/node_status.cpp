/*
 * Turns a node's callers log into its row on the screen. ReadNodeLog gets the findings, either by
 * a plain scan or, given a store, by going on from a saved record; NodeStatusLine lays them out
 * with the alias looked up in between, and BuildNodeStatus runs these steps for one node.
 * DescribeScanRecord judges the same saved record without scanning or saving, and CallerStatusLine
 * makes a row of the same shape from a name and activity already known.
 */
#include "door/node_status.h"

#include <ctime>

#include "bbsdata/user_file.h"
#include "door/incremental_scan.h"
#include "platform/file_info.h"
#include "platform/own_files.h"
#include "platform/share_file.h"

namespace door {
namespace {

// A log that exists but will not open (held by a program that denies
// reading) is tried this many times, then the row says nothing about it.
constexpr int kOpenAttempts = 5;

// The loop adds no pause of its own between tries.
std::optional<platform::File> OpenLog(const std::string& path) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // Deny-none: the board on that node may have its log open for writing.
    if (auto log =
            platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone)) {
      return log;
    }
  }
  return std::nullopt;
}

// Cuts or pads to exactly 22 characters, so the activity starts in the same column on each row:
// "Annie" gets 17 spaces.
std::string NameField(std::string_view name) {
  std::string field(name.substr(0, kNameField));
  field.resize(kNameField, ' ');
  return field;
}

}  // namespace

// The path is also the key under which the store keeps the log's record, so loading, saving and
// reporting must all build it here.
std::string CallersLogPath(std::string_view nodeDir) {
  return std::string(nodeDir) + "\\NWORK\\CALLERS.LOG";
}

std::optional<CallerFindings> ReadNodeLog(std::string_view nodeDir, const ActivityMatcher& matcher,
                                          const OnLatestFindings& onLatest,
                                          const StopRequested& stop, const ScanStateStore* store) {
  const std::string path = CallersLogPath(nodeDir);
  // Checked before opening, because a missing log means a node waiting for a call, while one that
  // fails to open gives empty findings and a blank row.
  if (platform::TypeOf(path) == platform::FileType::kNone) return std::nullopt;

  CallerFindings findings;
  if (auto log = OpenLog(path)) {
    // Without a store, or when the open file's identity cannot be had, the log gets the plain scan
    // below and no record is saved.
    const auto id = store ? platform::IdOf(*log) : std::nullopt;
    if (id) {
      const auto remembered = store->Load(path);
      const auto outcome = ScanFromRecord(*log, {id->device, id->inode}, matcher, remembered,
                                          std::time(nullptr), kLogWindow, onLatest, stop);
      if (!outcome) return findings;
      // Saved only when it differs from the one loaded, which spares a write when nothing changed;
      // with none loaded, a fresh record counts as different.
      if (outcome->fresh && outcome->fresh != remembered) store->Save(path, *outcome->fresh);
      return Shown(outcome->found, matcher.Table());
    }
    if (auto scanned = ScanCallersLog(*log, matcher, kLogWindow, onLatest, stop)) {
      findings = std::move(*scanned);
    }
  }
  return findings;
}

// Each early return leaves current false and says why; the log is opened only once a record is
// found.
ScanRecordFinding DescribeScanRecord(std::string_view nodeDir, const ActivityMatcher& matcher,
                                     const ScanStateStore& store) {
  const std::string path = CallersLogPath(nodeDir);
  const std::string name = store.RecordName(path);
  const auto record = store.Load(path);
  if (!record) return {false, "no record (" + name + "): the next start scans the whole log"};
  const auto log = OpenLog(path);
  const auto id = log ? platform::IdOf(*log) : std::nullopt;
  if (!id) return {false, "record " + name + ", but the log cannot be opened"};
  if (const auto mismatch = RecordMismatch(*log, {id->device, id->inode}, matcher, *record)) {
    return {false, "record " + name + " does not match (" + *mismatch +
                       "): the next start scans the whole log"};
  }
  const std::int64_t age = std::time(nullptr) - record->fullScanAt;
  // A negative age means the clock now stands before the recorded scan, so the age proves nothing
  // and a full scan is due. A record can thus match and still not be current.
  const bool due = age >= kFullScanEverySeconds || age < 0;
  return {!due, "record " + name + " matches the first " + std::to_string(record->offset) +
                    " bytes; last scan from the start " + std::to_string(age / 60) +
                    " minutes ago" + (due ? " (the next start scans the whole log)" : "")};
}

// A found alias wins even when it is empty, which leaves 22 spaces before the activity; the log's
// name serves only when no alias was found.
std::string NodeStatusLine(const std::optional<CallerFindings>& findings,
                           const std::optional<std::string>& alias) {
  if (!findings) return std::string(kWaitingForCall);
  return NameField(alias ? *alias : findings->name) + findings->activity;
}

// Passes no store, so the log is scanned without a record.
std::string BuildNodeStatus(std::string_view nodeDir, const ActivityMatcher& matcher,
                            std::string_view mainDir) {
  const auto findings = ReadNodeLog(nodeDir, matcher);
  // Without a log-on line there is nobody to look up: an empty name would
  // match the first record of the user file.
  std::optional<std::string> alias;
  if (findings && !findings->name.empty()) alias = bbsdata::LookupAlias(mainDir, findings->name);
  return NodeStatusLine(findings, alias);
}

// At most 22 + 24 = 46 characters; an empty name and activity give 22 spaces, which StatedRows
// reports as "unknown".
std::string CallerStatusLine(std::string_view name, std::string_view activity) {
  return NameField(name) + std::string(activity.substr(0, kActivityField));
}

}  // namespace door
