#pragma once
// What a node's callers log says about its caller: the name from the last
// log-on line and the activity from the last line matching a pattern.
//
// The log is taken as a DOS text file read in pieces of at most 99
// characters (a longer line is several pieces), carriage returns dropped and
// a Ctrl-Z ending it. The answer is the one a scan from the start gives, but
// the log is read from its end a window at a time and only as far back as
// needed; each window is searched for every pattern at once, and only the
// lines the search points at are looked at closely. What lies before the
// part scanned is only checked for a Ctrl-Z. So every byte is read once, and
// a log of many years costs about what reading it costs, or no more than its
// recent lines when they tell.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "door/activity_matcher.h"
#include "platform/byte_source.h"

namespace door {

// Pieces are at most this many characters.
constexpr std::size_t kLogPieceLength = 99;

// Bytes read at a time: large enough that a read costs little next to the
// search, small enough to stay in the processor's cache.
constexpr std::size_t kLogWindow = 256 << 10;

struct CallerFindings {
  std::string name;      // empty when no piece holds " logged"
  std::string activity;  // empty when no piece matched a pattern
};

// What the scan of a stretch of log found, as a forward scan of its pieces
// ends with: the name of the last log-on piece (nothing when none; an empty
// name is a name), the table entry of the last piece that matched, and where
// the first Ctrl-Z of the stretch lies (the text ends there).
struct LogFindings {
  std::optional<std::string> name;
  std::optional<std::size_t> activity;
  std::optional<std::uint64_t> ctrlZ;

  friend bool operator==(const LogFindings&, const LogFindings&) = default;
};

// The findings as a row shows them.
CallerFindings Shown(const LogFindings& found, const ActivityTable& table);

// Told what the latest lines say, before the part of the log before them is
// checked for a Ctrl-Z: almost always the answer, known early enough to
// start on it while the check runs.
using OnLatestFindings = std::function<void(const CallerFindings&)>;

// Asked before every window is read: true when the session is ending, so a
// log of gigabytes never delays a hang-up or the operator's return.
using StopRequested = std::function<bool()>;

// Scans the log. `window` is the read size (at least 1; tests make it small
// so that its borders fall everywhere). Nothing when the log could not be
// read, was cut short while it was read, or a stop was requested.
std::optional<CallerFindings> ScanCallersLog(const platform::ByteSource& log,
                                             const ActivityMatcher& matcher,
                                             std::size_t window = kLogWindow,
                                             const OnLatestFindings& onLatest = {},
                                             const StopRequested& stop = {});

// The same scan, telling what it found in full.
std::optional<LogFindings> ScanLogFindings(const platform::ByteSource& log,
                                           const ActivityMatcher& matcher,
                                           std::size_t window = kLogWindow,
                                           const OnLatestFindings& onLatest = {},
                                           const StopRequested& stop = {});

}  // namespace door
