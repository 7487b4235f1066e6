/*
 * Works out a new file's permission bits from the umask and its directory's mode and group, first
 * widening the group's bits, then cutting group and others to what the directory grants.
 */
#include "platform/new_file_mode.h"

#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kRead = 4;
constexpr mode_t kWrite = 2;
constexpr mode_t kEnter = 1;

// One class's read and write bits, cut to what its directory bits allow.
mode_t Allowed(mode_t bits, mode_t directoryBits) {
  if ((directoryBits & kEnter) == 0) return 0;
  if ((directoryBits & kWrite) == 0) bits &= ~kWrite;
  return bits & (kRead | kWrite);
}

// The umask can be read only by setting it, so it is put back at once.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

mode_t NewFileMode(const struct stat& directory, mode_t umask, gid_t group) {
  const mode_t plain = 0666 & ~umask;
  const mode_t dir = directory.st_mode;
  const bool takesGroup = (dir & S_ISGID) != 0 || group == directory.st_gid;
  mode_t groupBits = (plain >> 3) & 7;
  if (takesGroup && (dir & S_IWGRP) != 0) groupBits |= kRead | kWrite;
  const mode_t groupAllowed = takesGroup ? (dir >> 3) & 7 : dir & 7;
  // Directory 2770 with umask 022: the group's 4 widens to 6, others' 4 is cut to 0, giving 0660.
  return 0600 | (Allowed(groupBits, groupAllowed) << 3) | Allowed(plain & 7, dir & 7);
}

mode_t NewFileModeIn(const std::string& hostDirectory) {
  const mode_t mask = CurrentUmask();
  struct stat st;
  if (::stat(hostDirectory.empty() ? "." : hostDirectory.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return 0666 & ~mask;
  }
  return NewFileMode(st, mask, ::getegid());
}

}  // namespace platform
