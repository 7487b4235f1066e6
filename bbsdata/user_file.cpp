#include "bbsdata/user_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/byte_source.h"

namespace bbsdata {
namespace {

// Records read per call: large reads keep a lookup in a big user file fast.
constexpr std::size_t kRecordsPerRead = 1024;

std::string AliasOf(const char* record) {
  const char* alias = record + kAliasOffset;
  return std::string(alias, strnlen(alias, kAliasBytes));
}

}  // namespace

std::string UserFilePath(std::string_view mainDir) {
  return std::string(mainDir) + "\\MWORK\\USERS.DAT";
}

std::optional<std::string> LookupAlias(std::string_view mainDir, std::string_view name,
                                       const platform::FileSystem& files) {
  if (mainDir.empty() || name.size() > kUserRecordBytes) return std::nullopt;
  auto file = files.OpenForReading(UserFilePath(mainDir), platform::Share::kDenyNone);
  if (!file) return std::nullopt;
  platform::SequentialReader reader(*file);

  std::vector<char> buffer(kRecordsPerRead * kUserRecordBytes);
  std::optional<std::string> firstPrefixMatch;
  while (true) {
    const std::ptrdiff_t got = reader.Read(buffer);
    if (got < 0) return std::nullopt;  // the prefix match may not be the answer
    if (got == 0) break;
    const std::size_t records = static_cast<std::size_t>(got) / kUserRecordBytes;
    for (std::size_t i = 0; i < records; ++i) {
      const char* record = buffer.data() + i * kUserRecordBytes;
      if (std::memcmp(record, name.data(), name.size()) != 0) continue;
      const bool exact = name.size() == kUserRecordBytes || record[name.size()] == '\0';
      if (exact) return AliasOf(record);
      if (!firstPrefixMatch) firstPrefixMatch = AliasOf(record);
    }
    // A final piece shorter than a record is not one.
    if (static_cast<std::size_t>(got) < buffer.size()) break;
  }
  return firstPrefixMatch;
}

}  // namespace bbsdata
