/*
 * Each control file is gone through twice: the door's own loader builds the table that is
 * returned, and a PieceReader walks the same file in pieces of the same bound to find lines that
 * mislead. The two must stay in step, as the warnings quote the table entry at the position the
 * walk has reached. CheckNodeList opens the report section that CheckActionList adds to, so it
 * goes first. The node table then leads RecentLogLines to the callers logs, and
 * CheckPatternsAgainstLogs holds the activity patterns against the lines found there.
 */
#include "lkpcheck/control_check.h"

#include <algorithm>
#include <string>

#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace lkpcheck {
namespace {

using door::kActionLineBound;
using door::kNodeLineBound;

// The longest node directory and activity field, as the door's tables hold
// them.
constexpr std::size_t kNodeDirLength = door::NodeDirTable::value_type::kCapacity;
constexpr std::size_t kActivityField = decltype(door::Activity::pattern)::kCapacity;
// Messages and length tests use one figure for both fields, so the two capacities must stay equal.
static_assert(kActivityField == decltype(door::Activity::activity)::kCapacity);

// Reads the file's lines in the door's pieces, numbering the file's own
// lines: a piece without a line feed that filled its bound is a cut line,
// whose rest the door takes as the next piece.
class PieceReader {
 public:
  // Carriage returns are dropped, so a line ended by CR LF and one ended by LF alone give the same
  // piece.
  PieceReader(const platform::ByteSource& file, std::size_t bound)
      : reader_(file, platform::CarriageReturns::kDropAll), bound_(bound) {}

  bool Next(std::string& piece) {
    // A piece holds at most bound_ - 1 characters, line feed included. With a bound of 50, a line
    // of 48 characters and its line feed just fit. A line of 49 fills the piece without its line
    // feed, counts as cut, and the line feed comes alone as the next piece.
    if (!reader_.ReadLine(piece, bound_)) return false;
    line_ += continues_ ? 0 : 1;
    // Has to be taken before continues_ is set anew below: it describes this piece, while
    // continues_ describes the one to come.
    continuation_ = continues_;
    cut_ = piece.back() != '\n' && piece.size() == bound_ - 1;
    continues_ = cut_;
    return true;
  }

  int Line() const { return line_; }
  bool Cut() const { return cut_; }                    // the line goes on in the next piece
  bool Continuation() const { return continuation_; }  // this piece is the rest of a line
  bool Ends(const std::string& piece) const { return !piece.empty() && piece.back() == '\n'; }

 private:
  platform::TextReader reader_;
  std::size_t bound_;
  int line_ = 0;
  bool cut_ = false;
  bool continues_ = false;
  bool continuation_ = false;
};

std::optional<platform::File> OpenControlFile(std::string_view name) {
  return platform::File::Open(name, platform::Access::kRead, platform::Share::kDenyWrite);
}

// All pieces of a cut line carry the same number, and "(continued)" marks those after the first.
std::string Label(std::string_view file, const PieceReader& reader) {
  return std::string(file) + " line " + std::to_string(reader.Line()) +
         (reader.Continuation() ? " (continued)" : "");
}

}  // namespace

// Returns nothing in two cases: the file cannot be opened, which is reported as an error, or the
// loader gives no table, which adds nothing to the report here.
std::optional<door::NodeDirTable> CheckNodeList(Report& report) {
  report.Section("Control files");
  auto file = OpenControlFile("LKNODES.CFG");
  if (!file) {
    report.Error("LKNODES.CFG not found in the current directory " + Where(".") +
                 ": the door stops with \"You must have a LKNODES.CFG in your current "
                 "directory!\" (errorlevel 1); create it there, line k naming the directory of "
                 "node k");
    return std::nullopt;
  }
  auto table = door::LoadNodeDirTable();
  if (!table) return std::nullopt;

  PieceReader reader(*file, kNodeLineBound);
  std::string piece;
  std::size_t named = 0;
  for (std::size_t k = 1; k <= door::kNodeDirCount && reader.Next(piece); ++k) {
    const std::string label = Label("LKNODES.CFG", reader);
    const std::string entry((*table)[k - 1].View());
    // Blank lines count too, since each takes up a node's place.
    ++named;
    // Tested before the missing line end, because a cut piece has no line feed either and would
    // get the wrong advice.
    if (reader.Cut()) {
      report.Warning(label + " is longer than " + std::to_string(kNodeDirLength) +
                     " characters: the door takes its first " + std::to_string(kNodeDirLength) +
                     " as node " + std::to_string(k) + "'s directory and the rest as the next " +
                     "node's line; shorten the path (a link or DOSDRIVE_X helps)");
    } else if (!reader.Ends(piece)) {
      // For a last line "N22" without a line feed the table holds "N2", and that is what the
      // warning quotes.
      report.Warning(label + " has no line end, so the door drops its last character and " +
                     "reads " + Quoted(entry) + "; end the line with a line feed");
    }
  }
  // Each directory is shown with its node's row, below.
  report.Info("LKNODES.CFG: " + std::to_string(named) +
              (named == 1 ? " node directory" : " node directories"));
  // At the end of the file this reads nothing, so the message appears only when the table was full
  // and lines were left. Only the first of them is named.
  if (reader.Next(piece)) {
    report.Info("lines after line " + std::to_string(door::kNodeDirCount) + " are not read (from " +
                "line " + std::to_string(reader.Line()) + ")");
  }
  return table;
}

// Labels are appended, one for each table entry and in the same order, so labels[i] belongs to
// entries[i] provided the caller passes an empty vector.
std::optional<door::ActivityTable> CheckActionList(Report& report,
                                                   std::vector<std::string>* labels) {
  auto file = OpenControlFile("LKACTION.CFG");
  if (!file) {
    report.Error("LKACTION.CFG not found in the current directory " + Where(".") +
                 ": the door stops with \"You must have a LKACTION.CFG in your current "
                 "directory!\" (errorlevel 1); create it there, one pattern%activity line per "
                 "activity");
    return std::nullopt;
  }
  auto table = door::LoadActivityTable();
  if (!table) return std::nullopt;

  PieceReader reader(*file, kActionLineBound);
  std::string piece;
  std::size_t entries = 0;
  bool longLineHasPercent = false;  // a long comment does no harm
  int comments = 0;
  while (reader.Next(piece)) {
    const std::string label = Label("LKACTION.CFG", reader);
    const std::size_t percent = piece.find('%');
    // A cut line is judged as a whole: the flag gathers whether any of its pieces holds a "%", and
    // the warning waits for the last piece, so it comes once. The flag is then cleared for the
    // next long line.
    if (reader.Cut() || reader.Continuation()) {
      longLineHasPercent = longLineHasPercent || percent != std::string::npos;
      if (!reader.Cut() && longLineHasPercent) {
        report.Warning("LKACTION.CFG line " + std::to_string(reader.Line()) + " is longer " +
                       "than " + std::to_string(kActionLineBound - 2) + " characters: the door " +
                       "reads it in pieces of " + std::to_string(kActionLineBound - 1) +
                       ", each a line of its own; shorten it (pattern and activity hold " +
                       std::to_string(kActivityField) + " characters each)");
      }
      if (!reader.Cut()) longLineHasPercent = false;
    }
    if (percent == std::string::npos) {
      // The rest of a cut line is not counted again, so a comment of 82 characters is one line in
      // the total.
      if (!reader.Continuation()) ++comments;
      continue;
    }
    // Only a piece with a "%" gets this far, so comments after the last activity that fits do not
    // set off the warning.
    if (entries == door::kActivityCount) {
      report.Warning(label + " and those after it are not read: the door takes " +
                     std::to_string(door::kActivityCount) + " activities; remove some");
      break;
    }
    // The split is at the first "%", so "Read%Reading" gives "Read" and "Reading", and a further
    // "%" stays in the activity. The last character goes whatever it is: "a%bc" at the end of a
    // file without a line feed gives the activity "b".
    std::string_view pattern = std::string_view(piece).substr(0, percent);
    std::string_view activity = std::string_view(piece).substr(percent + 1);
    if (!activity.empty()) activity.remove_suffix(1);  // as the door: normally the line feed
    if (pattern.empty()) {
      report.Warning(label + " starts with \"%\": the table ends here and no later line is " +
                     "used; put a pattern before the \"%\" or remove the line");
      break;
    }
    // This is the entry of the present line only while the skips and stops above match the
    // loader's. A change to either side has to be made in both.
    const auto& entry = table->entries[entries++];
    if (labels) labels->push_back(label);
    // "; 50% off" is taken as the pattern "; 50" with the activity " off".
    if (pattern.starts_with(';')) {
      report.Warning(label + " looks like a comment but holds a \"%\", so the door takes it as " +
                     "the activity " + Quoted(entry.activity) + " for the pattern " +
                     Quoted(entry.pattern) + "; take the \"%\" out of the comment");
    }
    // The lengths are taken from the file's text, because the table entry is already cut to the
    // field and would never show an excess.
    for (auto [what, text] : {std::pair{"pattern", pattern}, std::pair{"activity", activity}}) {
      if (text.size() > kActivityField) {
        report.Warning(label + ": the " + what + " " + Quoted(text) + " is cut to " +
                       std::to_string(kActivityField) + " characters; shorten it");
      }
    }
  }
  // Comments are many in a commented file, and say nothing: a count. The
  // line joins the node list's, so a healthy report fits one screen.
  std::string said = "LKACTION.CFG: " + std::to_string(table->count) +
                     (table->count == 1 ? " activity" : " activities");
  if (comments > 0) {
    said += " (" + std::to_string(comments) + (comments == 1 ? " line" : " lines") +
            " without \"%\" skipped: comments and blank lines)";
  }
  report.Also(said);
  return table;
}

std::vector<LogLine> RecentLogLines(const door::NodeDirTable& nodes, int shown) {
  // Enough for a day or so of a node's calls; what is older says little
  // about the patterns in use now.
  constexpr std::uint64_t kRecentBytes = 64 << 10;
  std::vector<LogLine> lines;
  for (int k = 1; k <= shown && k <= static_cast<int>(door::kNodeDirCount); ++k) {
    const std::string_view dir = nodes[static_cast<std::size_t>(k - 1)].View();
    if (dir.empty()) continue;
    // Opened without denying anything to others, so a node that is writing its log is not held up.
    // A log that cannot be opened or sized is skipped without a word.
    auto file = platform::File::Open(std::string(dir) + "\\NWORK\\CALLERS.LOG",
                                     platform::Access::kRead, platform::Share::kDenyNone);
    const auto size = file ? file->Size() : std::nullopt;
    if (!size) continue;
    // Only the tail is read: of a log of 100000 bytes, reading starts at 34464 and takes the last
    // 65536.
    const std::uint64_t from = *size > kRecentBytes ? *size - kRecentBytes : 0;
    std::string bytes(static_cast<std::size_t>(*size - from), '\0');
    const auto got = file->ReadAt(from, bytes);
    if (got < 0) continue;
    // The read may return fewer bytes than asked for, and the unfilled zeros must not pass for log
    // text.
    bytes.resize(static_cast<std::size_t>(got));
    // Ctrl-Z marks the end of a DOS text file, so whatever follows it is not taken as log lines.
    if (const auto end = bytes.find(platform::kCtrlZ); end != std::string::npos) bytes.resize(end);
    std::string_view rest(bytes);
    if (from > 0) {  // the first line read is cut
      // Without any line feed the whole tail is part of one cut line, and all of it is dropped.
      const std::size_t end = rest.find('\n');
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    // A last line without a line feed is kept. Lines left empty once carriage returns are removed
    // are not.
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string line(rest.substr(0, end));
      std::erase(line, '\r');
      if (!line.empty()) lines.push_back({k, std::move(line)});
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  return lines;
}

// A pattern found exactly as written in some recent line is passed over at once. The others get at
// most one warning each, and the blank is looked at before letter case.
void CheckPatternsAgainstLogs(Report& report, const door::ActivityTable& activities,
                              std::span<const std::string> labels, std::span<const LogLine> lines) {
  for (std::size_t i = 0; i < activities.count && i < labels.size(); ++i) {
    const std::string pattern(activities.entries[i].pattern.View());
    const auto holds = [&](const LogLine& line) {
      return line.text.find(pattern) != std::string::npos;
    };
    if (std::any_of(lines.begin(), lines.end(), holds)) continue;
    // The first test is true when the first character is a blank or tab, the second when the last
    // one is. With both, the message names the start.
    const bool blankAtEnd =
        pattern.find_first_of(" \t") == 0 || pattern.find_last_of(" \t") == pattern.size() - 1;
    if (blankAtEnd) {
      report.Warning(labels[i] + ": the pattern " + Quoted(pattern) + " has a blank at its " +
                     (pattern.find_first_of(" \t") == 0 ? "start" : "end") + ", which the door " +
                     "keeps as part of it, and no recent callers log line holds it so; remove " +
                     "the blank");
      continue;
    }
    const std::string upper = platform::UpperCase(pattern);
    const auto near = std::find_if(lines.begin(), lines.end(), [&](const LogLine& line) {
      return platform::UpperCase(line.text).find(upper) != std::string::npos;
    });
    // A pattern that no line holds in either way gets no warning: the activity may simply not have
    // been used lately.
    if (near == lines.end()) continue;
    report.Warning(labels[i] + ": the pattern " + Quoted(pattern) + " matches node " +
                   std::to_string(near->node) + "'s callers log line " + Quoted(near->text) +
                   " only when letter case is ignored, and the door compares it exactly; " +
                   "write it as the log does");
  }
}

}  // namespace lkpcheck
