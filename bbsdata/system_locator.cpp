#include "bbsdata/system_locator.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/dos_path.h"

namespace bbsdata {
namespace {

// Reads up to the buffer's size; the count read, nothing when the file did
// not open or its read failed (what the buffer then holds is no record).
// Opened read-only: nothing here writes these files, and a read-only one
// must still be readable.
std::optional<std::size_t> ReadInto(const platform::FileSystem& files, const std::string& path,
                                    std::span<char> buffer) {
  auto file = files.OpenForReading(path, platform::Share::kDenyNone);
  if (!file) return std::nullopt;
  const std::ptrdiff_t got = file->ReadAt(0, buffer);
  if (got < 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

}  // namespace

std::string_view SystemLocator::MainDir() const {
  std::string_view bytes(MainDirBytes.data(), MainDirBytes.size());
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

bool ReadSystemLocator(SystemLocator& locator, std::string_view bbsDir,
                       const platform::FileSystem& files) {
  locator.BBSPath = std::string(bbsDir);
  if (!platform::EndsWithSeparator(locator.BBSPath)) locator.BBSPath += '\\';
  auto mainDir = ReadInto(files, locator.BBSPath + "SYSDAT2.DAT", locator.MainDirBytes);
  if (mainDir != kMainDirBytes) return false;

  const std::string systemFile = std::string(locator.MainDir()) + "SYSDAT1.DAT";
  auto record =
      std::span(reinterpret_cast<char*>(locator.SystemRecord.data()), locator.SystemRecord.size());
  auto got = ReadInto(files, systemFile, record);
  if (!got) return false;
  // A short record still gives the count as far as it reaches.
  locator.NodeCount = static_cast<std::int16_t>(locator.SystemRecord[kNodeCountOffset] |
                                                locator.SystemRecord[kNodeCountOffset + 1] << 8);
  return *got == kSystemRecordBytes;
}

}  // namespace bbsdata
