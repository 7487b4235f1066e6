#pragma once
// What a node's callers log says about its caller: the name from the last
// log-on line and the activity from the last line matching a pattern.
//
// The log is taken as a DOS text file read in pieces of at most 99
// characters (a longer line is several pieces), carriage returns dropped and
// a Ctrl-Z ending it. The answer is the one a scan from the start gives, but
// the log is read from its end and only as far back as needed, so a log of
// many years costs no more than its recent lines.

#include <optional>
#include <string>

#include "door/activity_matcher.h"
#include "platform/share_file.h"

namespace door {

// Pieces are at most this many characters.
constexpr std::size_t kLogPieceLength = 99;

struct CallerFindings {
  std::string name;      // empty when no piece holds " logged"
  std::string activity;  // empty when no piece matched a pattern
};

// Scans the open log. Nothing when it could not be read.
std::optional<CallerFindings> ScanCallersLog(const platform::File& log,
                                             const ActivityMatcher& matcher);

}  // namespace door
