#pragma once
// A board with a long history for the node-row benchmark: the pattern
// table, a user file, and sets of eight callers logs of a given shape and
// size, written fast enough that a set of 8 x 256 MB costs seconds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/control_files.h"

namespace bench {

constexpr int kNodes = 8;

// [[noreturn]] report of a broken set-up.
[[noreturn]] void Fail(const std::string& what);
void MakeDirs(const std::string& path);
void RemoveTree(const std::string& path);

struct PatternEntry {
  std::string pattern;
  std::string activity;
};

// The hundred "Verb object" patterns of the table, each naming an activity.
const std::vector<PatternEntry>& Patterns();
door::ActivityTable TableOf(const std::vector<PatternEntry>& patterns);

// How a set's logs look.
enum class Shape {
  kLastLines,       // the last log-on and activity lines in the last few lines
  kMixed,           // each log different: from the last lines to the first tenth
  kLastMatchAt1,    // nothing matches after the first 1% of each log
  kNothingMatches,  // no log-on line, no line with a pattern
};
const char* ShapeName(Shape shape);

struct LogSet {
  std::string dir;  // holds node1 .. node8
  std::uint64_t bytes = 0;
  std::vector<std::string> nodeDirs;
  std::vector<std::string> logs;
  std::vector<std::string> expectedRows;
};

// Writes the user file of `records` records to <dir>/MWORK/USERS.DAT; the
// callers of the logs have their records at its end, so a lookup reads all
// of it. Returns the names of eight callers that have records.
std::vector<std::string> WriteUserFile(const std::string& dir, std::size_t records);

// Writes the patterns one per line (for ripgrep, with " logged" added as
// the door searches for it too), and as pattern TAB activity lines for the
// peak-memory child.
void WritePatternFiles(const std::string& rgFile, const std::string& tableFile);

// Writes eight logs of about `size` bytes each below `dir`.
LogSet MakeSet(const std::string& dir, Shape shape, std::uint64_t size);

}  // namespace bench
