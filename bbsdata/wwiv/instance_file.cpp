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
constexpr milliseconds kSteadyGap{2};

bool ReadRecord(const platform::File& file, std::uint64_t offset, std::string& bytes) {
  return file.ReadAt(offset, bytes) == static_cast<std::ptrdiff_t>(bytes.size());
}

std::optional<platform::File> OpenInstances(std::string_view dataDir) {
  return platform::File::Open(WwivInstanceFilePath(dataDir), platform::Access::kRead,
                              platform::Share::kDenyNone);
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

WwivInstanceReading ReadWwivInstance(std::string_view dataDir, int instance) {
  if (instance < 1) return {WwivInstanceRead::kBeyondFile, {}};
  auto file = OpenInstances(dataDir);
  if (!file) return {};
  const auto offset = static_cast<std::uint64_t>(instance) * kWwivInstanceBytes;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    std::string first(kWwivInstanceBytes, '\0'), second = first, third = first;
    const auto size = file->Size();
    if (size && *size < offset + kWwivInstanceBytes) return {WwivInstanceRead::kBeyondFile, {}};
    bool whole;
    if (const auto lock =
            platform::WholeFileFlock::Take(*file, platform::LockKind::kShared, kLockWait)) {
      whole = ReadRecord(*file, offset, first) && ReadRecord(*file, offset, second);
    } else {
      // Held past the wait (WWIV holds its lock only while it reads or
      // writes): the record must read the same a little apart.
      whole = ReadRecord(*file, offset, first);
      std::this_thread::sleep_for(kSteadyGap);
      whole = whole && ReadRecord(*file, offset, second);
      std::this_thread::sleep_for(kSteadyGap);
      whole = whole && ReadRecord(*file, offset, third) && third == second;
    }
    if (!whole || first != second) continue;
    if (auto record = DecodeWwivInstance(first)) return {WwivInstanceRead::kRead, *record};
  }
  return {};
}

}  // namespace bbsdata
