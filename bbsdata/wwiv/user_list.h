#pragma once
// WWIV's data/user.lst: 1024-byte user records, user n at n * 1024, the
// handle (upper case, NUL-ended, 31 bytes) at offset 0.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stop_check.h"

namespace bbsdata {

constexpr std::size_t kWwivUserRecordBytes = 1024;
constexpr std::size_t kWwivHandleBytes = 31;

std::string WwivUserListPath(std::string_view dataDir);

// The handle of user n as stored; empty for a number outside the file or a
// file that cannot be read.
std::string WwivUserHandle(std::string_view dataDir, int number,
                           const platform::StopCheck& stop = {});

// The name as WWIV shows it: the first letter and every letter after a
// space, hyphen or full stop in capitals, all others in small letters.
std::string WwivProperName(std::string_view name);

}  // namespace bbsdata
