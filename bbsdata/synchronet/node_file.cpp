#include "bbsdata/synchronet/node_file.h"

#include <chrono>
#include <thread>

#include "bbsdata/host_files.h"
#include "platform/record_lock.h"

namespace bbsdata {
namespace {

using std::chrono::milliseconds;

// A record the host holds locked is normally rewritten within
// milliseconds; past this it is read without the lock, as the host's own
// readers read it.
constexpr milliseconds kReadLockWait{200};
// The host waits long for a record it updates; a page waits less.
constexpr milliseconds kUpdateLockWait{2000};
constexpr int kReadAttempts = 20;
// A record that reads the same each time but is none the host writes is
// damaged, not half written: it is given up sooner.
constexpr int kDamagedAttempts = 3;
constexpr milliseconds kRetryPause{2};
// A record read without the lock is taken only when this many reads this far
// apart agree: longer than a writer's pause between the parts of a record.
constexpr int kSteadyReads = 5;
constexpr milliseconds kSteadyGap{5};
constexpr std::size_t kExtRecordBytes = 128;

std::uint64_t Offset(int node) {
  return static_cast<std::uint64_t>(node - 1) * kSbbsNodeRecordBytes;
}

std::optional<std::string> ReadRecordBytes(const platform::File& file, int node) {
  std::string bytes(kSbbsNodeRecordBytes, '\0');
  if (file.ReadAt(Offset(node), bytes) != static_cast<std::ptrdiff_t>(bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

// The record's bytes when kSteadyReads reads kSteadyGap apart give the same
// bytes; nothing when they differ (the holder is writing) or a stop is asked.
std::optional<std::string> SteadyRecordBytes(const platform::File& file, int node,
                                             const platform::StopCheck& stop) {
  const auto first = ReadRecordBytes(file, node);
  if (!first) return std::nullopt;
  for (int read = 1; read < kSteadyReads; ++read) {
    if (platform::StopRequested(stop)) return std::nullopt;
    std::this_thread::sleep_for(kSteadyGap);
    if (ReadRecordBytes(file, node) != first) return std::nullopt;
  }
  return first;
}

}  // namespace

std::string SbbsNodeFilePath(std::string_view ctrlDir) {
  return Below(ctrlDir, "node.dab");
}

std::optional<platform::File> OpenSbbsNodeFile(std::string_view ctrlDir) {
  return platform::File::Open(SbbsNodeFilePath(ctrlDir), platform::Access::kRead,
                              platform::Share::kDenyNone);
}

SbbsNodeReading ReadSbbsNodeRecord(const platform::File& nodeFile, int node,
                                   const platform::StopCheck& stop) {
  if (node < 1) return {SbbsNodeRead::kBeyondFile, {}};
  int damaged = 0;
  for (int attempt = 0; attempt < kReadAttempts && !platform::StopRequested(stop); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    const auto size = nodeFile.Size();
    if (size && *size < Offset(node) + kSbbsNodeRecordBytes) return {SbbsNodeRead::kBeyondFile, {}};
    std::optional<std::string> first, second;
    if (const auto lock =
            platform::RangeLock::Take(nodeFile, Offset(node), kSbbsNodeRecordBytes,
                                      platform::LockKind::kShared, kReadLockWait, stop)) {
      first = ReadRecordBytes(nodeFile, node);
      second = ReadRecordBytes(nodeFile, node);
    } else {
      // Held past the wait (as no update of the host takes): read without
      // the lock, the record is taken only when it stays the same and is
      // valid. Once, not again: another try could catch two half-written
      // records that happen to agree.
      const auto steady = SteadyRecordBytes(nodeFile, node, stop);
      if (!steady) break;
      if (auto record = DecodeSbbsNodeRecord(*steady)) return {SbbsNodeRead::kRead, *record};
      break;
    }
    if (!first || first != second) continue;
    if (auto record = DecodeSbbsNodeRecord(*first)) return {SbbsNodeRead::kRead, *record};
    if (++damaged == kDamagedAttempts) break;
  }
  return {SbbsNodeRead::kUnreadable, {}};
}

bool SetSbbsNodeMessageBit(std::string_view ctrlDir, int node) {
  if (node < 1) return false;
  auto file = platform::File::Open(SbbsNodeFilePath(ctrlDir), platform::Access::kReadWrite,
                                   platform::Share::kDenyNone);
  if (!file) return false;
  const auto lock = platform::RangeLock::Take(*file, Offset(node), kSbbsNodeRecordBytes,
                                              platform::LockKind::kExclusive, kUpdateLockWait);
  if (!lock) return false;
  const auto bytes = ReadRecordBytes(*file, node);
  if (!bytes) return false;
  auto record = DecodeSbbsNodeRecord(*bytes);
  if (!record || !record->InUse()) return false;
  if (record->Has(kSbbsNodeMessageWaiting)) return true;
  record->Set(SbbsNodeField::kMisc, record->Misc() | kSbbsNodeMessageWaiting);
  std::string updated = *bytes;
  record->EncodeInto(updated, kSbbsNodeLayout);
  return platform::WriteAt(*file, Offset(node), updated);
}

std::string ReadSbbsNodeExtText(std::string_view ctrlDir, int node) {
  if (node < 1) return {};
  auto file = platform::File::Open(Below(ctrlDir, "node.exb"), platform::Access::kRead,
                                   platform::Share::kDenyNone);
  if (!file) return {};
  std::string bytes(kExtRecordBytes, '\0');
  const auto offset = static_cast<std::uint64_t>(node - 1) * kExtRecordBytes;
  if (file->ReadAt(offset, bytes) != static_cast<std::ptrdiff_t>(kExtRecordBytes)) return {};
  bytes.resize(kExtRecordBytes - 1);  // the host ends the text at the last byte
  return FixedFieldText(bytes);
}

}  // namespace bbsdata
