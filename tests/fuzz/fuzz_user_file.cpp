// USERS.DAT alias lookup. Input: two bytes giving the name's length (low
// byte, then bit 0 of the next as bit 8, so names past the 256-byte record
// are tried), the name, then the file (0xFE runs expanded, see fuzz::Expand,
// so files past the 1024-record read are reached), held in memory below the
// main directory C:\BBS\. The answer must be the
// alias of the first record whose name is exactly the given one, else of the
// first whose name begins with it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bbsdata/user_file.h"
#include "fuzz_support.h"
#include "platform/memory_file_system.h"

namespace {

std::optional<std::string> PlainLookup(std::string_view file, std::string_view name) {
  using bbsdata::kUserRecordBytes;
  if (name.size() > kUserRecordBytes) return std::nullopt;
  std::optional<std::string> prefix;
  for (std::size_t at = 0; at + kUserRecordBytes <= file.size(); at += kUserRecordBytes) {
    const std::string_view record = file.substr(at, kUserRecordBytes);
    if (!record.starts_with(name)) continue;
    std::string_view alias = record.substr(bbsdata::kAliasOffset, bbsdata::kAliasBytes);
    alias = alias.substr(0, alias.find('\0'));
    if (name.size() == kUserRecordBytes || record[name.size()] == '\0') return std::string(alias);
    if (!prefix) prefix = std::string(alias);
  }
  return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const std::size_t nameLength = data[0] | (data[1] & 1) << 8;
  std::string_view rest = fuzz::Bytes(data + 2, size - 2);
  const std::string_view name = rest.substr(0, std::min(nameLength, rest.size()));
  const std::string file = fuzz::Expand(rest.substr(name.size()), 1u << 20);
  constexpr char kMainDir[] = "C:\\BBS\\";
  platform::MemoryFileSystem files;
  files.Add(bbsdata::UserFilePath(kMainDir), file);

  const auto alias = bbsdata::LookupAlias(kMainDir, name, files);
  const auto want = PlainLookup(file, name);
  fuzz::Check(alias == want, "the alias differs from a plain lookup");
  return 0;
}
