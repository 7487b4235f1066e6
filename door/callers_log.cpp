#include "door/callers_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text_reader.h"

namespace door {
namespace {

constexpr std::string_view kLogged = " logged";
// Bytes read at a time; also the longest line handled in memory at once.
constexpr std::size_t kWindow = 1 << 20;

// What the pieces of one line say; the last piece wins within the line.
struct LineFindings {
  std::optional<std::string> name;
  std::optional<std::size_t> activity;
};

// Examines the pieces of one line (carriage returns already dropped), last
// piece first, until both findings are known.
void EvaluatePieces(std::string_view line, const ActivityMatcher& matcher, LineFindings& out) {
  if (line.empty()) return;
  // A piece can only hold " logged" when its line does: one search of the
  // line spares a search of every piece (string_view::find stops at every
  // space).
  const bool mayLog = memmem(line.data(), line.size(), kLogged.data(), kLogged.size()) != nullptr;
  std::size_t start = (line.size() - 1) / kLogPieceLength * kLogPieceLength;
  while (true) {
    const std::string_view piece = line.substr(start, kLogPieceLength);
    if (const std::size_t logged = mayLog ? piece.find(kLogged) : std::string_view::npos;
        logged != std::string_view::npos) {
      if (!out.name) out.name = std::string(piece.substr(0, logged));
    } else if (!out.activity) {
      out.activity = matcher.LastMatch(piece);
    }
    if ((out.name && out.activity) || start == 0) return;
    start -= kLogPieceLength;
  }
}

class LogReader {
 public:
  LogReader(const platform::File& log, const ActivityMatcher& matcher)
      : log_(log), matcher_(matcher), window_(kWindow) {}

  std::optional<CallerFindings> Scan();

 private:
  // The offset of the first Ctrl-Z, or the size: where the text ends.
  std::optional<std::uint64_t> TextEnd(std::uint64_t size);
  // Makes the window hold the bytes just before `stop`.
  bool LoadWindowEndingAt(std::uint64_t stop);
  // Finds the start of the line that ends at `stop` and evaluates it.
  bool TakeLine(std::uint64_t stop, std::uint64_t& start, LineFindings& line);
  // A line longer than the window: found and evaluated by streaming.
  bool TakeLongLine(std::uint64_t stop, std::uint64_t& start, LineFindings& line);

  const platform::File& log_;
  const ActivityMatcher& matcher_;
  std::vector<char> window_;
  std::uint64_t windowStart_ = 0;
  std::uint64_t windowEnd_ = 0;
  std::string withoutCr_;
};

std::optional<std::uint64_t> LogReader::TextEnd(std::uint64_t size) {
  for (std::uint64_t at = 0; at < size; at += kWindow) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size - at));
    const std::ptrdiff_t got = log_.ReadAt(at, std::span(window_.data(), want));
    if (got < 0) return std::nullopt;
    if (const void* z =
            std::memchr(window_.data(), platform::kCtrlZ, static_cast<std::size_t>(got))) {
      return at + static_cast<std::uint64_t>(static_cast<const char*>(z) - window_.data());
    }
    if (static_cast<std::size_t>(got) < want) return at + static_cast<std::uint64_t>(got);
  }
  return size;
}

bool LogReader::LoadWindowEndingAt(std::uint64_t stop) {
  windowStart_ = stop > kWindow ? stop - kWindow : 0;
  const std::size_t want = static_cast<std::size_t>(stop - windowStart_);
  const std::ptrdiff_t got = log_.ReadAt(windowStart_, std::span(window_.data(), want));
  if (got != static_cast<std::ptrdiff_t>(want)) return false;
  windowEnd_ = stop;
  return true;
}

bool LogReader::TakeLine(std::uint64_t stop, std::uint64_t& start, LineFindings& line) {
  if (stop <= windowStart_ || stop > windowEnd_) {
    if (!LoadWindowEndingAt(stop)) return false;
  }
  const char* base = window_.data();
  const std::size_t end = static_cast<std::size_t>(stop - windowStart_);
  // The line's own line feed is its last byte; the one before ends the
  // previous line.
  const std::size_t searchEnd = base[end - 1] == '\n' ? end - 1 : end;
  const void* lf = searchEnd == 0 ? nullptr : memrchr(base, '\n', searchEnd);
  std::size_t begin = 0;
  if (lf) {
    begin = static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
  } else if (windowStart_ > 0) {
    if (stop - windowStart_ < kWindow) {
      // The window was loaded for a later line; reload so this one fits.
      if (!LoadWindowEndingAt(stop)) return false;
      return TakeLine(stop, start, line);
    }
    return TakeLongLine(stop, start, line);
  }
  start = windowStart_ + begin;
  std::string_view text(base + begin, end - begin);
  if (text.find('\r') != std::string_view::npos) {
    // Copied a run at a time: DOS logs have a carriage return on every line.
    withoutCr_.clear();
    for (std::size_t from = 0;;) {
      const std::size_t cr = text.find('\r', from);
      withoutCr_.append(text.substr(from, cr == std::string_view::npos ? cr : cr - from));
      if (cr == std::string_view::npos) break;
      from = cr + 1;
    }
    text = withoutCr_;
  }
  EvaluatePieces(text, matcher_, line);
  return true;
}

bool LogReader::TakeLongLine(std::uint64_t stop, std::uint64_t& start, LineFindings& line) {
  // Find where the line begins, reading backwards a window at a time.
  std::uint64_t searchEnd = stop - 1;  // the line's own line feed is excluded
  start = 0;
  std::vector<char> chunk(kWindow);
  while (searchEnd > 0) {
    const std::uint64_t from = searchEnd > kWindow ? searchEnd - kWindow : 0;
    const std::size_t want = static_cast<std::size_t>(searchEnd - from);
    if (log_.ReadAt(from, std::span(chunk.data(), want)) != static_cast<std::ptrdiff_t>(want)) {
      return false;
    }
    if (const void* lf = memrchr(chunk.data(), '\n', want)) {
      start = from + static_cast<std::uint64_t>(static_cast<const char*>(lf) - chunk.data()) + 1;
      break;
    }
    searchEnd = from;
  }
  // Read it forwards piece by piece; every piece is examined, the last
  // findings win.
  std::string piece;
  const auto finishPiece = [&] {
    LineFindings one;
    EvaluatePieces(piece, matcher_, one);
    if (one.name) line.name = one.name;
    if (one.activity) line.activity = one.activity;
    piece.clear();
  };
  for (std::uint64_t at = start; at < stop;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, stop - at));
    if (log_.ReadAt(at, std::span(chunk.data(), want)) != static_cast<std::ptrdiff_t>(want)) {
      return false;
    }
    for (std::size_t i = 0; i < want; ++i) {
      if (chunk[i] == '\r') continue;
      piece.push_back(chunk[i]);
      if (piece.size() == kLogPieceLength) finishPiece();
    }
    at += want;
  }
  if (!piece.empty()) finishPiece();
  windowStart_ = windowEnd_ = 0;  // the window no longer matches anything useful
  return true;
}

std::optional<CallerFindings> LogReader::Scan() {
  const auto size = log_.Size();
  if (!size) return std::nullopt;
  const auto textEnd = TextEnd(*size);
  if (!textEnd) return std::nullopt;

  std::optional<std::string> name;
  std::optional<std::size_t> activity;
  for (std::uint64_t stop = *textEnd; stop > 0 && !(name && activity);) {
    LineFindings line;
    std::uint64_t start = 0;
    if (!TakeLine(stop, start, line)) return std::nullopt;
    if (!name && line.name) name = line.name;
    if (!activity && line.activity) activity = line.activity;
    stop = start;
  }
  CallerFindings findings;
  if (name) findings.name = *name;
  if (activity) findings.activity = matcher_.Table().entries[*activity].activity.Str();
  return findings;
}

}  // namespace

std::optional<CallerFindings> ScanCallersLog(const platform::File& log,
                                             const ActivityMatcher& matcher) {
  return LogReader(log, matcher).Scan();
}

}  // namespace door
