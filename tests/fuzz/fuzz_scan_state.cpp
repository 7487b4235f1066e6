// The remembered scan state: its record's reader and the scan from a
// record. The input is LKACTION.CFG up to its first NUL, then parts (two
// length bytes each, see fuzz::NextPart): a record's bytes, the log as the
// last start saw it, and what became of it since (the first byte says how:
// appended, cut and appended, rewritten in place, or another file; the rest
// is the bytes). Whatever the record says, a scan from it must give the
// findings of a scan from the start, and a record that reads must write
// back as the same bytes.

#include <cstddef>
#include <cstdint>

#include "door/activity_matcher.h"
#include "door/callers_log.h"
#include "door/control_files.h"
#include "door/incremental_scan.h"
#include "door/scan_record.h"
#include "fuzz_support.h"
#include "platform/memory_file.h"
#include "platform/memory_file_system.h"

namespace {

void ExpectFullScan(const std::string& log, door::LogIdentity id,
                    const door::ActivityMatcher& matcher,
                    const std::optional<door::ScanRecord>& record, std::int64_t now,
                    std::optional<door::ScanRecord>* fresh) {
  const platform::MemoryFile file(log);
  const auto full = door::ScanLogFindings(file, matcher);
  fuzz::Check(full.has_value(), "the full scan could not read the log");
  const auto outcome =
      door::ScanFromRecord(file, id, matcher, record, now, 1 + log.size() % 89);
  fuzz::Check(outcome.has_value(), "the scan from the record could not read the log");
  fuzz::Check(outcome->found == *full, "the scan from the record and the full scan disagree");
  fuzz::Check(outcome->fresh.has_value(), "no record for the next start");
  fuzz::Check(outcome->fresh->offset <= log.size() &&
                  (outcome->fresh->offset == 0 || log[outcome->fresh->offset - 1] == '\n'),
              "the record's offset is not just past a line feed");
  if (fresh) *fresh = outcome->fresh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [actions, rest] = fuzz::SplitAtNul(fuzz::Bytes(data, size));
  const std::string_view recordBytes = fuzz::NextPart(rest);
  const std::string before = fuzz::Expand(fuzz::NextPart(rest), 1u << 18, 1024);
  const std::string_view change = fuzz::NextPart(rest);

  // The reader: nothing but a whole record reads, and it reads as written.
  const auto decoded = door::DecodeScanRecord(recordBytes);
  if (decoded) {
    fuzz::Check(door::EncodeScanRecord(*decoded) == recordBytes, "a record does not round-trip");
  }

  platform::MemoryFileSystem files;
  files.Add("LKACTION.CFG", actions);
  const auto table = door::LoadActivityTable(files);
  fuzz::Check(table.has_value(), "LKACTION.CFG did not load");
  const door::ActivityMatcher matcher(*table);
  const door::LogIdentity id{3, 4};
  constexpr std::int64_t kNow = 1'000'000;

  // A start with whatever record the input gives (forged, stale, foreign).
  std::optional<door::ScanRecord> record;
  ExpectFullScan(before, id, matcher, decoded, kNow, &record);

  std::string after = before;
  door::LogIdentity afterId = id;
  const unsigned how = change.empty() ? 0 : static_cast<unsigned char>(change[0]) % 4;
  const std::string bytes = fuzz::Expand(change.empty() ? change : change.substr(1), 1u << 16, 256);
  switch (how) {
    case 0:
      after += bytes;
      break;
    case 1:
      after.resize(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) * after.size() / 256);
      after += bytes;
      break;
    case 2:
      for (std::size_t i = 0; i + 1 < bytes.size() && !after.empty(); i += 2) {
        after[static_cast<unsigned char>(bytes[i]) * after.size() / 256] = bytes[i + 1];
      }
      break;
    default:
      after = bytes;
      afterId.inode = 5;
      break;
  }
  // Bytes changed in place between the two hashed spans are not seen until
  // the scan from the start: only a change the key covers is compared.
  const bool keySeesAll = how != 2 || before.size() <= 2 * door::kKeySpan;
  if (keySeesAll) ExpectFullScan(after, afterId, matcher, record, kNow + 60, nullptr);
  ExpectFullScan(after, afterId, matcher, record, kNow + door::kFullScanEverySeconds, nullptr);
  return 0;
}
