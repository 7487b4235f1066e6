#pragma once
// Replacing a file's contents so that a crash or a full disk at any moment
// leaves either the old contents or the new, never a mixture, wherever the
// file allows it; and so that whoever could read and write the file before
// still can.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/share_file.h"

namespace platform {

// The write call, replaceable so tests can make it fail part-way.
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

// Puts the bytes in the place of the file the DOS-style path names. `held`
// is that file, open for writing and locked by the caller (nullptr when it
// has gone: it is then made anew, mode 0600, as it holds the caller's
// details). Normally the bytes go to a new file in the same directory that
// is renamed over the old one (a symbolic link stays and its target is
// replaced), keeping the old file's permission bits, group and, where it
// may, owner. The file is rewritten in place through `held` instead, as the
// board's own writer would, when it has other names (hard links), when its
// directory takes no new file, or when a new file would shut its owner or
// group out. On a failure before the rename the old file is left as it was.
// `held` is closed (its lock let go) just before a new file takes its name,
// so that an NFS client renames in one step and the name is never missing.
// Leftovers of earlier replacements killed half-way are removed.
bool ReplaceFile(std::string_view dosPath, File* held, std::string_view bytes,
                 const WriteCall& write = {});

// Removes what replacements of the file killed half-way left beside it (a
// copy that may hold the caller's password), as ReplaceFile does first.
void RemoveReplacementLeftovers(std::string_view dosPath);

}  // namespace platform
