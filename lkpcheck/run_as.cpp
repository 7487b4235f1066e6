/*
 * Switches the whole process to another account and names the account it runs as. BecomeUser looks
 * the account up, returns early when there is nothing to change or no right to change it, then
 * collects the groups and gives up root.
 */
#include "lkpcheck/run_as.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lkpcheck {
namespace {

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

std::optional<Account> FindAccount(const std::string& name) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  // pw_name points into buffer, which dies on return, so the name is copied into the Account. A
  // failed lookup and an unknown name both end in nullopt above.
  return Account{entry.pw_name, entry.pw_uid, entry.pw_gid};
}

}  // namespace

std::optional<std::string> BecomeUser(std::string_view nameText) {
  const std::string name(nameText);
  const auto account = FindAccount(name);
  if (!account) return "no user " + name + " on this system";
  // Real and effective ids must both match; if only one does, the switch below is still needed.
  if (::geteuid() == account->uid && ::getuid() == account->uid) return std::nullopt;
  if (::geteuid() != 0) {
    return "--as " + name + " needs lkpcheck to run as root (or run it as " + name + ")";
  }
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // count goes in as the room available and comes out as the number of groups. When 64 is too few
  // the call fails but leaves the number needed, which sizes the second try.
  if (::getgrouplist(account->name.c_str(), account->gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    ::getgrouplist(account->name.c_str(), account->gid, groups.data(), &count);
  }
  groups.resize(static_cast<std::size_t>(count));
  // Groups first, then the group, the user last: after that nothing can be
  // taken back.
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(account->gid) != 0 ||
      ::setuid(account->uid) != 0) {
    return "cannot become " + name + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

bool RunsAsRoot() {
  return ::geteuid() == 0;
}

std::string CurrentUser() {
  const uid_t uid = ::geteuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  std::string name = "?";
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    name = entry.pw_name;
  }
  // A uid without an account still gets an answer, such as "? (uid 1234)".
  return name + " (uid " + std::to_string(uid) + ")";
}

}  // namespace lkpcheck
