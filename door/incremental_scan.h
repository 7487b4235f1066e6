#pragma once
// A callers log scanned from where the last start left off: the remembered
// findings of the log up to a line's end, combined with a scan of the bytes
// after it, give the rows a scan from the log's start gives. A record that
// does not fit the log (another file, a shorter one, other bytes at the
// start or before the offset, another table) is passed over for a scan from
// the start, and every scan tells the record to keep for the next start.

#include <cstdint>
#include <optional>

#include "door/activity_matcher.h"
#include "door/callers_log.h"
#include "door/scan_record.h"
#include "platform/byte_source.h"

namespace door {

// Which file the log is, as the file system tells it.
struct LogIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// A scan from the start at least this often per log: it bounds what the
// key cannot see (bytes changed in place between the hashed spans).
constexpr std::int64_t kFullScanEverySeconds = 24 * 60 * 60;

enum class ScanWay { kFromRecord, kFromStart };

struct ScanOutcome {
  LogFindings found;
  ScanWay way = ScanWay::kFromStart;
  // Why the record was not used: "no record", "another file", ...; empty
  // when it was.
  const char* whyFull = "";
  // The record for the next start; nothing when the log changed while it
  // was read.
  std::optional<ScanRecord> fresh;
};

// Why the record does not fit the log, or nothing when it does (not
// counting the periodic scan from the start).
std::optional<const char*> RecordMismatch(const platform::ByteSource& log, LogIdentity identity,
                                          const ActivityMatcher& matcher, const ScanRecord& record);

// Scans the log, from the record's offset when the record fits and its
// last scan from the start is less than kFullScanEverySeconds before `now`
// (seconds since 1970). Nothing when the log could not be read or a stop
// was requested. `window` and `onLatest` as for ScanCallersLog.
std::optional<ScanOutcome> ScanFromRecord(const platform::ByteSource& log, LogIdentity identity,
                                          const ActivityMatcher& matcher,
                                          const std::optional<ScanRecord>& remembered,
                                          std::int64_t now, std::size_t window = kLogWindow,
                                          const OnLatestFindings& onLatest = {},
                                          const StopRequested& stop = {});

// Findings of bytes before `offset` followed by those of bytes from it: a
// later stretch's name and activity win each on its own, a Ctrl-Z before
// ends everything.
LogFindings Combine(const LogFindings& before, const LogFindings& after, std::uint64_t offset);

}  // namespace door
