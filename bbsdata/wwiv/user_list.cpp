/*
 * Looks up one user's handle in WWIV's user file, opening and locking the file afresh on each
 * call, and separately puts a name into the capitals WWIV shows.
 */
#include "bbsdata/wwiv/user_list.h"

#include <chrono>

#include "bbsdata/host_files.h"
#include "bbsdata/record_layout.h"
#include "platform/record_lock.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

constexpr std::chrono::milliseconds kLockWait{1000};

// ASCII only: bytes above 0x7F pass unchanged, whatever the locale.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string WwivUserListPath(std::string_view dataDir) {
  return Below(dataDir, "user.lst");
}

std::string WwivUserHandle(std::string_view dataDir, int number, const platform::StopCheck& stop) {
  if (number < 1) return {};
  auto file = platform::File::Open(WwivUserListPath(dataDir), platform::Access::kRead,
                                   platform::Share::kDenyNone);
  if (!file) return {};
  // WWIV rewrites a user's record under an exclusive flock.
  const auto lock =
      platform::WholeFileFlock::Take(*file, platform::LockKind::kShared, kLockWait, stop);
  if (!lock) return {};
  const auto size = file->Size();
  // Widened before multiplying, so a large number cannot overflow int. A file of 4101 bytes holds
  // 4 whole records, 0 to 3, so user 4 is refused.
  const auto offset = static_cast<std::uint64_t>(number) * kWwivUserRecordBytes;
  // As the host: a user past the last whole record has no record.
  if (!size || *size / kWwivUserRecordBytes <= static_cast<std::uint64_t>(number)) return {};
  std::string handle(kWwivHandleBytes, '\0');
  if (file->ReadAt(offset, handle) != static_cast<std::ptrdiff_t>(kWwivHandleBytes)) return {};
  // A field filled to its last byte still ends here, giving at most 30 characters.
  handle.back() = '\0';
  return FixedFieldText(handle);
}

std::string WwivProperName(std::string_view name) {
  std::string out;
  // Starts as a space so that the first letter becomes a capital.
  char last = ' ';
  for (char c : name) {
    out += last == ' ' || last == '-' || last == '.' ? Upper(c) : Lower(c);
    last = c;
  }
  return out;
}

}  // namespace bbsdata
