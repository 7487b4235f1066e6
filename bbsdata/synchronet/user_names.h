#pragma once
// Synchronet's user-name index data/user/name.dat: 27 bytes per user (a
// 25-character alias padded with ETX bytes, then CR LF), user u at
// (u - 1) * 27.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stop_check.h"

namespace bbsdata {

constexpr std::size_t kSbbsAliasBytes = 25;
constexpr std::size_t kSbbsNameRecordBytes = kSbbsAliasBytes + 2;
constexpr std::string_view kSbbsDeletedUser = "DELETED USER";

std::string SbbsNameFilePath(std::string_view dataDir);

// The name of user `number` as the host lists it: the alias up to its first
// ETX; "DELETED USER" for a slot whose alias is empty; empty for user 0, a
// number past the end of the file or a file that cannot be read.
// A stop asked for ends the wait for the file's lock (empty).
std::string SbbsUserName(std::string_view dataDir, int number,
                         const platform::StopCheck& stop = {});

}  // namespace bbsdata
