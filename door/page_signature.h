#pragma once
// The name a page the caller sends is signed with.

#include <string>
#include <string_view>

namespace door {

// The alias of the caller's user record when it has one; else the alias the
// drop file gives (DOOR.SYS line 36, DOOR32.SYS line 7, CHAIN.TXT line 2), as
// callers on boards without a user file know each other by handle; else, as
// before, the record's empty alias when there is a record, or the caller's
// name.
std::string PageSignature(std::string_view userName, std::string_view dropFileAlias,
                          std::string_view mainDir);

}  // namespace door
