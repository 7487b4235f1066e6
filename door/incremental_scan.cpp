#include "door/incremental_scan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace door {
namespace {

// The bytes [from, from + length) of a source, as a source of their own.
class Slice final : public platform::ByteSource {
 public:
  Slice(const platform::ByteSource& source, std::uint64_t from, std::uint64_t length)
      : source_(source), from_(from), length_(length) {}
  std::optional<std::uint64_t> Size() const override { return length_; }
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override {
    if (offset >= length_) return 0;
    const auto most =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length_ - offset));
    return source_.ReadAt(from_ + offset, buffer.first(most));
  }
  void WillRead(std::uint64_t offset, std::uint64_t length) const override {
    source_.WillRead(from_ + offset, length);
  }

 private:
  const platform::ByteSource& source_;
  std::uint64_t from_;
  std::uint64_t length_;
};

std::optional<std::uint64_t> HashRange(const platform::ByteSource& log, std::uint64_t from,
                                       std::uint64_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (log.ReadAt(from, std::span(bytes.data(), bytes.size())) !=
      static_cast<std::ptrdiff_t>(bytes.size())) {
    return std::nullopt;
  }
  return HashBytes(bytes);
}

struct KeyHashes {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  friend bool operator==(const KeyHashes&, const KeyHashes&) = default;
};

std::optional<KeyHashes> HashesAt(const platform::ByteSource& log, std::uint64_t offset) {
  const std::uint64_t span = std::min(offset, kKeySpan);
  const auto head = HashRange(log, 0, span);
  const auto tail = HashRange(log, offset - span, span);
  if (!head || !tail) return std::nullopt;
  return KeyHashes{*head, *tail};
}

// The last line is looked for this far back from the end; a log whose
// last bytes hold no line feed is remembered no further (rare, and never
// wrong: those bytes are scanned at each start).
constexpr std::uint64_t kLastLineReach = std::uint64_t{1} << 20;

// Just past the last line feed in [from, end) within kLastLineReach of the
// end, or `from` when there is none; nothing on a read error or a stop.
std::optional<std::uint64_t> AfterLastLineFeed(const platform::ByteSource& log, std::uint64_t from,
                                               std::uint64_t end, std::size_t window,
                                               const StopRequested& stop) {
  const std::uint64_t floor = std::max(from, end - std::min(end, kLastLineReach));
  // Small reads first: the last line is short, and on a cold cache each
  // read is a trip to the disk.
  std::size_t step = std::min<std::size_t>(window, kKeySpan);
  std::vector<char> buffer;
  for (std::uint64_t at = end; at > floor;) {
    if (stop && stop()) return std::nullopt;
    const std::uint64_t begin = at - std::min<std::uint64_t>(at - floor, step);
    const auto length = static_cast<std::size_t>(at - begin);
    buffer.resize(length);
    if (log.ReadAt(begin, std::span(buffer.data(), length)) !=
        static_cast<std::ptrdiff_t>(length)) {
      return std::nullopt;
    }
    if (const void* lf = memrchr(buffer.data(), '\n', length)) {
      return begin + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer.data()) + 1;
    }
    at = begin;
    step = std::min(window, step * 2);
  }
  return from;
}

}  // namespace

LogFindings Combine(const LogFindings& before, const LogFindings& after, std::uint64_t offset) {
  if (before.ctrlZ) return before;
  LogFindings out;
  out.name = after.name ? after.name : before.name;
  out.activity = after.activity ? after.activity : before.activity;
  if (after.ctrlZ) out.ctrlZ = offset + *after.ctrlZ;
  return out;
}

std::optional<const char*> RecordMismatch(const platform::ByteSource& log, LogIdentity identity,
                                          const ActivityMatcher& matcher,
                                          const ScanRecord& record) {
  if (record.device != identity.device || record.inode != identity.inode) return "another file";
  if (record.rulesHash != matcher.RulesHash()) return "the patterns or rules changed";
  if (record.found.activity && *record.found.activity >= matcher.Table().count) {
    return "the patterns or rules changed";
  }
  const auto size = log.Size();
  if (!size) return "the log cannot be read";
  if (*size < record.offset) return "the log is shorter";
  const auto hashes = HashesAt(log, record.offset);
  if (!hashes) return "the log cannot be read";
  if (hashes->head != record.headHash) return "the log's first bytes differ";
  if (hashes->tail != record.tailHash) return "the bytes before the remembered end differ";
  return std::nullopt;
}

std::optional<ScanOutcome> ScanFromRecord(const platform::ByteSource& log, LogIdentity identity,
                                          const ActivityMatcher& matcher,
                                          const std::optional<ScanRecord>& remembered,
                                          std::int64_t now, std::size_t window,
                                          const OnLatestFindings& onLatest,
                                          const StopRequested& stop) {
  ScanOutcome outcome;
  LogFindings base;
  std::uint64_t start = 0;
  std::int64_t fullScanAt = now;
  if (!remembered) {
    outcome.whyFull = "no record";
  } else if (const auto mismatch = RecordMismatch(log, identity, matcher, *remembered)) {
    outcome.whyFull = *mismatch;
  } else if (now - remembered->fullScanAt >= kFullScanEverySeconds ||
             now < remembered->fullScanAt) {
    outcome.whyFull = "the daily scan from the start";
  } else {
    outcome.way = ScanWay::kFromRecord;
    base = remembered->found;
    start = remembered->offset;
    fullScanAt = remembered->fullScanAt;
  }

  const auto size = log.Size();
  if (!size || *size < start) return std::nullopt;
  // The log's last line may still be being written: it is scanned but not
  // remembered.
  const auto lastLine = base.ctrlZ ? start : AfterLastLineFeed(log, start, *size, window, stop);
  if (!lastLine) return std::nullopt;
  const auto hashesBefore = HashesAt(log, *lastLine);

  LogFindings last;
  if (!base.ctrlZ && *lastLine < *size) {
    const Slice tail(log, *lastLine, *size - *lastLine);
    const auto found = ScanLogFindings(tail, matcher, window, {}, stop);
    if (!found) return std::nullopt;
    last = *found;
  }
  LogFindings upToLast = base;
  if (!base.ctrlZ && start < *lastLine) {
    const Slice middle(log, start, *lastLine - start);
    // What the latest lines say, told early as ScanCallersLog tells it:
    // the last line's name wins, and the remembered one stands in for none.
    const OnLatestFindings early = [&](const CallerFindings& shown) {
      CallerFindings latest = shown;
      if (last.name) {
        latest.name = *last.name;
      } else if (shown.name.empty() && base.name) {
        latest.name = *base.name;
      }
      if (last.activity) latest.activity = Shown(last, matcher.Table()).activity;
      onLatest(latest);
    };
    const auto found =
        ScanLogFindings(middle, matcher, window, onLatest ? early : OnLatestFindings{}, stop);
    if (!found) return std::nullopt;
    upToLast = Combine(base, *found, start);
  }
  outcome.found = Combine(upToLast, last, *lastLine);

  // Kept only when the key's bytes did not change while the log was read.
  if (hashesBefore && HashesAt(log, *lastLine) == hashesBefore) {
    outcome.fresh =
        ScanRecord{identity.device,    identity.inode,      *lastLine,  hashesBefore->head,
                   hashesBefore->tail, matcher.RulesHash(), fullScanAt, upToLast};
  }
  return outcome;
}

}  // namespace door
