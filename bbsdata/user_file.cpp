#include "bbsdata/user_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bbsdata {
namespace {

// Records read per call: large reads keep a lookup in a big user file fast.
constexpr std::size_t kRecordsPerRead = 1024;

std::string AliasOf(const char* record) {
  const char* alias = record + kAliasOffset;
  return std::string(alias, strnlen(alias, kAliasBytes));
}

// The first eight bytes of a record, and what a name needs there: most
// records are ruled out for every name by one comparison each.
std::uint64_t Head(const char* bytes, std::size_t count) {
  std::uint64_t head = 0;
  std::memcpy(&head, bytes, std::min<std::size_t>(count, sizeof head));
  return head;
}

struct Wanted {
  std::string_view name;
  std::size_t answer;  // its place in the names
  std::uint64_t head;
  std::uint64_t mask;
  bool exact = false;  // settled: later records cannot change the answer
};

}  // namespace

std::string UserFilePath(std::string_view mainDir) {
  return std::string(mainDir) + "\\MWORK\\USERS.DAT";
}

std::vector<std::optional<std::string>> FindAliases(const platform::ByteSource& users,
                                                    std::span<const std::string_view> names) {
  std::vector<std::optional<std::string>> aliases(names.size());
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() > kUserRecordBytes) continue;  // no record holds it
    const std::size_t headBytes = std::min<std::size_t>(names[i].size(), sizeof(std::uint64_t));
    const std::string ones(headBytes, '\xFF');
    wanted.push_back({names[i], i, Head(names[i].data(), headBytes), Head(ones.data(), headBytes)});
  }
  std::size_t open = wanted.size();

  platform::SequentialReader reader(users);
  std::vector<char> buffer(kRecordsPerRead * kUserRecordBytes);
  while (open > 0) {
    const std::ptrdiff_t got = reader.Read(buffer);
    if (got < 0) {
      // A prefix match may not be the answer: an exact record may lie
      // behind the fault.
      for (const Wanted& want : wanted) {
        if (!want.exact) aliases[want.answer].reset();
      }
      break;
    }
    if (got == 0) break;
    const std::size_t records = static_cast<std::size_t>(got) / kUserRecordBytes;
    for (std::size_t r = 0; r < records && open > 0; ++r) {
      const char* record = buffer.data() + r * kUserRecordBytes;
      const std::uint64_t head = Head(record, sizeof(std::uint64_t));
      for (Wanted& want : wanted) {
        if (want.exact || (head & want.mask) != want.head) continue;
        const std::string_view name = want.name;
        if (std::memcmp(record, name.data(), name.size()) != 0) continue;
        std::optional<std::string>& alias = aliases[want.answer];
        if (name.size() == kUserRecordBytes || record[name.size()] == '\0') {
          alias = AliasOf(record);
          want.exact = true;
          --open;
        } else if (!alias) {
          alias = AliasOf(record);  // the first prefix match, unless an exact one follows
        }
      }
    }
    // A final piece shorter than a record is not one.
    if (static_cast<std::size_t>(got) < buffer.size()) break;
  }
  return aliases;
}

std::vector<std::optional<std::string>> LookupAliases(std::string_view mainDir,
                                                      std::span<const std::string_view> names,
                                                      const platform::FileSystem& files) {
  if (mainDir.empty()) return std::vector<std::optional<std::string>>(names.size());
  const auto file = files.OpenForReading(UserFilePath(mainDir), platform::Share::kDenyNone);
  if (!file) return std::vector<std::optional<std::string>>(names.size());
  return FindAliases(*file, names);
}

std::optional<std::string> LookupAlias(std::string_view mainDir, std::string_view name,
                                       const platform::FileSystem& files) {
  return LookupAliases(mainDir, std::span(&name, 1), files).front();
}

}  // namespace bbsdata
