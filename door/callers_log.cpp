#include "door/callers_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "door/special_bytes.h"
#include "platform/text_reader.h"

namespace door {
namespace {

constexpr std::string_view kLogged = " logged";
// Windows asked for ahead of the one being searched, when reading backwards.
constexpr std::uint64_t kReadAheadWindows = 4;
// Windows are searched with 32-bit offsets.
constexpr std::size_t kLargestWindow = std::size_t{1} << 30;

// What a line may tell, as far as the search can see.
constexpr unsigned kMayName = 1;
constexpr unsigned kMayActivity = 2;

// The latest findings of the part scanned so far, scanning backwards: the
// first name and the first activity met are the ones a forward scan ends
// with.
struct Findings {
  std::optional<std::string> name;
  std::optional<std::size_t> activity;

  bool Complete() const { return name && activity; }
  unsigned Wanted() const { return (name ? 0 : kMayName) | (activity ? 0 : kMayActivity); }
  // Takes from `earlier` what is still missing.
  void Fill(Findings&& earlier) {
    if (!name) name = std::move(earlier.name);
    if (!activity) activity = earlier.activity;
  }
};

// One piece, carriage returns dropped: a log-on names the caller and takes
// no activity; any other piece may match a pattern.
void EvaluatePiece(std::string_view piece, const ActivityMatcher& matcher, Findings& out) {
  if (const std::size_t logged = piece.find(kLogged); logged != std::string_view::npos) {
    if (!out.name) out.name = std::string(piece.substr(0, logged));
  } else if (!out.activity) {
    out.activity = matcher.LastMatch(piece);
  }
}

// The pieces of one line (carriage returns dropped), last piece first, until
// nothing is missing.
void EvaluateLine(std::string_view line, const ActivityMatcher& matcher, Findings& out) {
  if (line.empty()) return;
  std::size_t start = (line.size() - 1) / kLogPieceLength * kLogPieceLength;
  while (true) {
    EvaluatePiece(line.substr(start, kLogPieceLength), matcher, out);
    if (out.Complete() || start == 0) return;
    start -= kLogPieceLength;
  }
}

// Appends the bytes without their carriage returns, a run at a time.
void AppendWithoutCr(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    const std::size_t cr = bytes.find('\r');
    out.append(bytes.substr(0, cr));
    if (cr == std::string_view::npos) return;
    bytes.remove_prefix(cr + 1);
  }
}

struct Candidate {
  std::uint32_t at;  // a byte of the line, as an offset in the window
  unsigned what;     // kMayName, kMayActivity or both
};

class LogScan {
 public:
  LogScan(const platform::ByteSource& log, const ActivityMatcher& matcher, std::size_t window,
          const OnLatestFindings& onLatest, const StopRequested& stop)
      : log_(log),
        onLatest_(onLatest),
        stop_(stop),
        matcher_(matcher),
        window_(std::clamp<std::size_t>(window, 1, kLargestWindow)),
        scratch_(matcher.Candidates().MakeScratch()) {}

  std::optional<LogFindings> Run();

 private:
  // Scans backwards from the text end `end` until the findings are
  // complete; a Ctrl-Z met on the way becomes the text end. Sets
  // checkedFrom_. False when the log could not be read.
  bool ScanBackFrom(std::uint64_t end);
  // The offset of the first Ctrl-Z before `end`, or `end`; nothing on a
  // read error.
  std::optional<std::uint64_t> FirstCtrlZ(std::uint64_t end);
  // Reads [from, from + length) into the window buffer.
  bool ReadWindow(std::uint64_t from, std::size_t length);
  // Asks for the windows below `from` to be read ahead.
  void ReadAheadBelow(std::uint64_t from);
  // Evaluates the lines the search points at in window bytes
  // [first, length), which hold whole lines; latest first.
  void TakeLines(std::size_t first, std::size_t length);
  void FindCandidates(std::string_view region, std::size_t first);
  // The line holding byte stop - 1 began before `from`, the window's start:
  // finds its start and evaluates it. Returns where the scan goes on (its
  // start, or a Ctrl-Z found on the way, which ends the text); nothing on a
  // read error.
  std::optional<std::uint64_t> TakeLongLine(std::uint64_t from, std::uint64_t stop);
  bool EvaluateLongLine(std::uint64_t start, std::uint64_t stop);
  // Whole pieces of a long line but for the last one of the line; a later
  // part's findings replace those of earlier ones.
  void EvaluatePieces(std::string_view text, Findings& line);

  LogFindings Current() const;

  const platform::ByteSource& log_;
  const OnLatestFindings& onLatest_;
  const StopRequested& stop_;
  const ActivityMatcher& matcher_;
  const std::size_t window_;
  LiteralSearch::Scratch scratch_;
  std::vector<char> buffer_;
  Findings found_;
  std::uint64_t checkedFrom_ = 0;       // no Ctrl-Z from here to the text end
  std::uint64_t hintedFrom_ = 0;        // asked to be read ahead from here on
  std::optional<std::uint64_t> ctrlZ_;  // the earliest Ctrl-Z met
  std::vector<Candidate> candidates_;
  std::vector<std::uint32_t> loneCrs_;
  std::vector<unsigned char> pieceFlags_;
  std::string text_;  // a long line's text, carriage returns dropped
  std::string line_;  // a candidate line's text, carriage returns dropped
};

bool LogScan::ReadWindow(std::uint64_t from, std::size_t length) {
  if (stop_ && stop_()) return false;
  buffer_.resize(std::max(buffer_.size(), length));
  // A short read: the log was cut while it was read.
  return log_.ReadAt(from, std::span(buffer_.data(), length)) ==
         static_cast<std::ptrdiff_t>(length);
}

void LogScan::ReadAheadBelow(std::uint64_t from) {
  hintedFrom_ = std::min(hintedFrom_, from);
  const std::uint64_t ahead = kReadAheadWindows * window_;
  const std::uint64_t want = from > ahead ? from - ahead : 0;
  if (want < hintedFrom_) {
    log_.WillRead(want, hintedFrom_ - want);
    hintedFrom_ = want;
  }
}

void LogScan::FindCandidates(std::string_view region, std::size_t first) {
  candidates_.clear();
  const LiteralSearch& search = matcher_.Candidates();
  if (search.Ready() && scratch_.Ready()) {
    bool sorted = true;
    const char* base = buffer_.data();
    // One candidate per line holding matches: a match belongs to the line
    // of its last byte, and two bytes share a line when no line feed lies
    // between them.
    const bool searched = search.Scan(region, scratch_, [&](unsigned id, std::uint64_t end) {
      const auto at = static_cast<std::uint32_t>(first + end - 1);
      const unsigned what = id == ActivityMatcher::kLoggedLiteral ? kMayName : kMayActivity;
      if (!candidates_.empty()) {
        Candidate& last = candidates_.back();
        if (at >= last.at && !std::memchr(base + last.at, '\n', at - last.at)) {
          last.at = at;
          last.what |= what;
          return;
        }
        if (at < last.at) sorted = false;
      }
      candidates_.push_back({at, what});
    });
    if (searched) {
      if (!sorted) {
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
      }
      return;
    }
    candidates_.clear();
  }
  // Without the search every line is a candidate.
  for (std::size_t at = 0; at < region.size();) {
    const std::size_t lf = region.find('\n', at);
    const std::size_t last = lf == std::string_view::npos ? region.size() - 1 : lf;
    candidates_.push_back({static_cast<std::uint32_t>(first + last), kMayName | kMayActivity});
    at = last + 1;
  }
}

void LogScan::TakeLines(std::size_t first, std::size_t length) {
  const std::string_view window(buffer_.data(), length);
  FindCandidates(window.substr(first), first);
  std::size_t c = candidates_.size();
  std::size_t l = loneCrs_.size();
  while (!found_.Complete()) {
    const unsigned wanted = found_.Wanted();
    while (c > 0 && !(candidates_[c - 1].what & wanted)) --c;
    if (l > 0 && loneCrs_[l - 1] < first) l = 0;  // in the line cut by the window's start
    // The latest candidate: a line with a match, or with a carriage return
    // whose removal may join the halves of a pattern.
    std::optional<std::size_t> at;
    if (c > 0) at = candidates_[c - 1].at;
    if (l > 0 && (!at || loneCrs_[l - 1] > *at)) at = loneCrs_[l - 1];
    if (!at) return;

    const std::size_t before = window.substr(first, *at - first).rfind('\n');
    const std::size_t start = before == std::string_view::npos ? first : first + before + 1;
    const std::size_t lf = window.find('\n', *at);
    const std::size_t end = lf == std::string_view::npos ? length : lf + 1;
    std::string_view text = window.substr(start, end - start);
    if (text.find('\r') != std::string_view::npos) {
      line_.clear();
      AppendWithoutCr(text, line_);
      text = line_;
    }
    EvaluateLine(text, matcher_, found_);
    while (c > 0 && candidates_[c - 1].at >= start) --c;
    while (l > 0 && loneCrs_[l - 1] >= start) --l;
  }
}

void LogScan::EvaluatePieces(std::string_view text, Findings& line) {
  const std::size_t pieces = (text.size() + kLogPieceLength - 1) / kLogPieceLength;
  pieceFlags_.assign(pieces, 0);
  const LiteralSearch& search = matcher_.Candidates();
  // Carriage returns are gone here: a match is a candidate when it lies
  // within one piece.
  const bool searched = search.Ready() && scratch_.Ready() &&
                        search.Scan(text, scratch_, [&](unsigned id, std::uint64_t end) {
                          const std::uint64_t start = end - search.Length(id);
                          const std::uint64_t piece = start / kLogPieceLength;
                          if ((end - 1) / kLogPieceLength != piece) return;
                          pieceFlags_[piece] |=
                              id == ActivityMatcher::kLoggedLiteral ? kMayName : kMayActivity;
                        });
  if (!searched) pieceFlags_.assign(pieces, kMayName | kMayActivity);
  Findings part;
  for (std::size_t piece = pieces; piece-- > 0 && !part.Complete();) {
    if (pieceFlags_[piece] & part.Wanted()) {
      EvaluatePiece(text.substr(piece * kLogPieceLength, kLogPieceLength), matcher_, part);
    }
  }
  if (part.name) line.name = std::move(part.name);
  if (part.activity) line.activity = part.activity;
}

bool LogScan::EvaluateLongLine(std::uint64_t start, std::uint64_t stop) {
  // Pieces are counted from the line's start, so it is read forwards; the
  // text is evaluated some whole pieces at a time.
  const std::size_t part = std::max<std::size_t>(1, window_ / kLogPieceLength) * kLogPieceLength;
  Findings line;
  text_.clear();
  for (std::uint64_t at = start; at < stop;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(window_, stop - at));
    if (!ReadWindow(at, length)) return false;
    AppendWithoutCr(std::string_view(buffer_.data(), length), text_);
    at += length;
    std::size_t done = 0;
    for (; text_.size() - done >= part; done += part) {
      EvaluatePieces(std::string_view(text_).substr(done, part), line);
    }
    text_.erase(0, done);
  }
  if (!text_.empty()) EvaluatePieces(text_, line);
  found_.Fill(std::move(line));
  return true;
}

std::optional<std::uint64_t> LogScan::TakeLongLine(std::uint64_t from, std::uint64_t stop) {
  std::uint64_t start = 0;
  for (std::uint64_t below = from; below > 0;) {
    const std::uint64_t at = below > window_ ? below - window_ : 0;
    const auto length = static_cast<std::size_t>(below - at);
    ReadAheadBelow(at);
    if (!ReadWindow(at, length)) return std::nullopt;
    checkedFrom_ = at;
    if (const void* z = std::memchr(buffer_.data(), platform::kCtrlZ, length)) {
      // The text ends inside this line: what was found after it is void.
      found_ = {};
      ctrlZ_ = at + static_cast<std::uint64_t>(static_cast<const char*>(z) - buffer_.data());
      return *ctrlZ_;
    }
    if (const void* lf = memrchr(buffer_.data(), '\n', length)) {
      start = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer_.data()) + 1;
      break;
    }
    below = at;
  }
  if (!EvaluateLongLine(start, stop)) return std::nullopt;
  return start;
}

bool LogScan::ScanBackFrom(std::uint64_t end) {
  found_ = {};
  checkedFrom_ = end;
  hintedFrom_ = end;
  for (std::uint64_t stop = end; stop > 0 && !found_.Complete();) {
    const std::uint64_t from = stop > window_ ? stop - window_ : 0;
    auto length = static_cast<std::size_t>(stop - from);
    if (from < end - std::min<std::uint64_t>(end, window_)) ReadAheadBelow(from);
    if (!ReadWindow(from, length)) return false;
    checkedFrom_ = from;
    loneCrs_.clear();
    if (const std::size_t z = FindSpecialBytes(std::string_view(buffer_.data(), length), loneCrs_);
        z < length) {
      // The text ends at the first Ctrl-Z; what was found after it is void.
      found_ = {};
      length = z;
      stop = from + z;
      ctrlZ_ = stop;
    }
    if (length == 0) {
      stop = from;
      continue;
    }
    // The window's first line may have begun before it: only the lines
    // after its first line feed are whole, unless the window starts the log.
    std::size_t first = 0;
    if (from > 0) {
      const void* lf = std::memchr(buffer_.data(), '\n', length - 1);
      if (!lf) {
        const auto next = TakeLongLine(from, stop);
        if (!next) return false;
        stop = *next;
        continue;
      }
      first = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) + 1;
    }
    TakeLines(first, length);
    stop = from + first;
  }
  return true;
}

std::optional<std::uint64_t> LogScan::FirstCtrlZ(std::uint64_t end) {
  for (std::uint64_t at = 0; at < end;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(window_, end - at));
    if (!ReadWindow(at, length)) return std::nullopt;
    if (const void* z = std::memchr(buffer_.data(), platform::kCtrlZ, length)) {
      return at + static_cast<std::uint64_t>(static_cast<const char*>(z) - buffer_.data());
    }
    at += length;
  }
  return end;
}

LogFindings LogScan::Current() const {
  return {found_.name, found_.activity, ctrlZ_};
}

std::optional<LogFindings> LogScan::Run() {
  const auto size = log_.Size();
  if (!size || !ScanBackFrom(*size)) return std::nullopt;
  if (onLatest_) onLatest_(Shown(Current(), matcher_.Table()));
  if (checkedFrom_ > 0) {
    // The findings hold unless a Ctrl-Z before the part scanned ends the
    // text earlier; then the scan starts again from there, the first one.
    const auto z = FirstCtrlZ(checkedFrom_);
    if (!z) return std::nullopt;
    if (*z < checkedFrom_) {
      ctrlZ_ = *z;
      if (!ScanBackFrom(*z)) return std::nullopt;
    }
  }
  return Current();
}

}  // namespace

CallerFindings Shown(const LogFindings& found, const ActivityTable& table) {
  CallerFindings findings;
  if (found.name) findings.name = *found.name;
  if (found.activity && *found.activity < table.count) {
    findings.activity = table.entries[*found.activity].activity.Str();
  }
  return findings;
}

std::optional<LogFindings> ScanLogFindings(const platform::ByteSource& log,
                                           const ActivityMatcher& matcher, std::size_t window,
                                           const OnLatestFindings& onLatest,
                                           const StopRequested& stop) {
  return LogScan(log, matcher, window, onLatest, stop).Run();
}

std::optional<CallerFindings> ScanCallersLog(const platform::ByteSource& log,
                                             const ActivityMatcher& matcher, std::size_t window,
                                             const OnLatestFindings& onLatest,
                                             const StopRequested& stop) {
  const auto found = ScanLogFindings(log, matcher, window, onLatest, stop);
  if (!found) return std::nullopt;
  return Shown(*found, matcher.Table());
}

}  // namespace door
