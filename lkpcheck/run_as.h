#pragma once
// lkpcheck --as USER: the check runs as the door's own user, so what that
// user may not read or write is found even when root runs the check.

#include <optional>
#include <string>
#include <string_view>

namespace lkpcheck {

// Takes on the user's identity for the rest of the process: its groups,
// group and user id (real and effective). Nothing on success, else why not.
// Only root can become another user; becoming oneself always works.
std::optional<std::string> BecomeUser(std::string_view name);

// True when the process runs as root, for whom every file is readable and
// writable whatever its permissions.
bool RunsAsRoot();

// "name (uid N)" for the process's effective user.
std::string CurrentUser();

}  // namespace lkpcheck
