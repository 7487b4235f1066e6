#include "bbsdata/wwiv/instance_file.h"

#include <chrono>
#include <thread>

#include "bbsdata/host_files.h"
#include "platform/record_lock.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLockWait{200};
constexpr int kReadAttempts = 20;
constexpr milliseconds kRetryPause{2};
// A record read without the lock is taken only when this many reads this far
// apart agree: longer than a writer's pause between the parts of a record.
constexpr int kSteadyReads = 5;
constexpr milliseconds kSteadyGap{5};

bool ReadRecord(const platform::File& file, std::uint64_t offset, std::string& bytes) {
  return file.ReadAt(offset, bytes) == static_cast<std::ptrdiff_t>(bytes.size());
}

std::optional<platform::File> OpenInstances(std::string_view dataDir) {
  return platform::File::Open(WwivInstanceFilePath(dataDir), platform::Access::kRead,
                              platform::Share::kDenyNone);
}

// The record's bytes when kSteadyReads reads kSteadyGap apart agree;
// nothing when they differ, one is short or a stop is asked for.
std::optional<std::string> SteadyRecord(const platform::File& file, std::uint64_t offset,
                                        const platform::StopCheck& stop) {
  std::string first(kWwivInstanceBytes, '\0'), again = first;
  if (!ReadRecord(file, offset, first)) return std::nullopt;
  for (int read = 1; read < kSteadyReads; ++read) {
    if (platform::StopRequested(stop)) return std::nullopt;
    std::this_thread::sleep_for(kSteadyGap);
    if (!ReadRecord(file, offset, again) || again != first) return std::nullopt;
  }
  return first;
}

}  // namespace

std::string WwivInstanceFilePath(std::string_view dataDir) {
  return Below(dataDir, "instance.dat");
}

bool CanReadWwivInstances(std::string_view dataDir) {
  return OpenInstances(dataDir).has_value();
}

std::optional<int> WwivInstanceCount(std::string_view dataDir) {
  auto file = OpenInstances(dataDir);
  if (!file) return std::nullopt;
  const auto size = file->Size();
  if (!size) return std::nullopt;
  const auto records = *size / kWwivInstanceBytes;
  return records < 1 ? 0 : static_cast<int>(std::min<std::uint64_t>(records - 1, 32767));
}

WwivInstanceReading ReadWwivInstance(std::string_view dataDir, int instance,
                                     const platform::StopCheck& stop) {
  if (instance < 1) return {WwivInstanceRead::kBeyondFile, {}};
  auto file = OpenInstances(dataDir);
  if (!file) return {};
  const auto offset = static_cast<std::uint64_t>(instance) * kWwivInstanceBytes;
  for (int attempt = 0; attempt < kReadAttempts && !platform::StopRequested(stop); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    std::string first(kWwivInstanceBytes, '\0'), second = first;
    const auto size = file->Size();
    if (size && *size < offset + kWwivInstanceBytes) return {WwivInstanceRead::kBeyondFile, {}};
    bool whole;
    if (const auto lock =
            platform::WholeFileFlock::Take(*file, platform::LockKind::kShared, kLockWait, stop)) {
      whole = ReadRecord(*file, offset, first) && ReadRecord(*file, offset, second);
    } else {
      // Held past the wait (WWIV holds its lock only while it reads or
      // writes): read without it once, taken only when it stays the same
      // and is valid; another try could catch two half-written records
      // that happen to agree.
      const auto steady = SteadyRecord(*file, offset, stop);
      if (!steady) break;
      if (auto record = DecodeWwivInstance(*steady)) return {WwivInstanceRead::kRead, *record};
      break;
    }
    if (!whole || first != second) continue;
    if (auto record = DecodeWwivInstance(first)) return {WwivInstanceRead::kRead, *record};
  }
  return {};
}

}  // namespace bbsdata
