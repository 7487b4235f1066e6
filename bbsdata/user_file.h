#pragma once
// The board's user file MWORK\USERS.DAT: 256-byte records, name at offset 0,
// alias at offset 200.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"
#include "platform/file_system.h"

namespace bbsdata {

constexpr std::size_t kUserRecordBytes = 256;
constexpr std::size_t kAliasOffset = 200;
constexpr std::size_t kAliasBytes = 56;

// The path of the user file below the main board directory.
std::string UserFilePath(std::string_view mainDir);

// The alias of the user record for the name: a record whose name is exactly
// the given one wins; otherwise the first record whose name begins with it
// (letter case counts). The alias may be empty. Nothing when no record
// matches, the main directory is empty or the file cannot be read (also when
// its read fails part-way: an exact record may lie behind the fault). A short
// read ends the file.
std::optional<std::string> LookupAlias(
    std::string_view mainDir, std::string_view name,
    const platform::FileSystem& files = platform::RealFileSystem());

// The same for several names with one pass over the file: one answer per
// name, in their order.
std::vector<std::optional<std::string>> LookupAliases(
    std::string_view mainDir, std::span<const std::string_view> names,
    const platform::FileSystem& files = platform::RealFileSystem());

// The same over an open user file.
std::vector<std::optional<std::string>> FindAliases(const platform::ByteSource& users,
                                                    std::span<const std::string_view> names);

}  // namespace bbsdata
