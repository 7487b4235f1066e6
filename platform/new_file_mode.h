#pragma once
// The access a file the door creates in a board's directory gets: what the
// board's own files there have, worked out from the directory, so that the
// host (another user in the board's group) can use the file the door left.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// The permission bits for a new file in a directory with these bits and
// group, made by a process with this umask and effective group:
// - the owner (the door's user) may read and write it;
// - the group and others get what the umask leaves (0666 less the umask);
// - the group may also read and write it when the directory is
//   group-writable and the file takes the directory's group (the directory
//   is setgid, or it is the door's own group): the board's group then keeps
//   using the file, whatever the door's umask;
// - never wider than the directory allows: a class that may not enter the
//   directory gets nothing, one that may not write it may only read; a file
//   that does not take the directory's group gives its group no more than
//   the directory gives everybody.
mode_t NewFileMode(const struct stat& directory, mode_t umask, gid_t group);

// The same for the host directory, this process's umask and group; plain
// 0666 less the umask when the directory cannot be looked at.
mode_t NewFileModeIn(const std::string& hostDirectory);

}  // namespace platform
