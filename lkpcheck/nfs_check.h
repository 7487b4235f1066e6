#pragma once
// The shared page directory on NFS: nodes on several machines see each
// other's page files only as soon as the client looks again, and a client
// that caches "no such file" (its default) may not look for half a minute.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lkpcheck/report.h"

namespace lkpcheck {

struct MountEntry {
  std::string source;   // server:/export for NFS
  std::string point;    // where it is mounted
  std::string type;     // nfs, nfs4, ext4 ...
  std::string options;  // comma-separated, as the kernel lists them
};

// The lines of /proc/mounts, the octal escapes (\040 for a space) undone.
std::vector<MountEntry> ParseMounts(std::string_view text);

// The mount a resolved path lies on: the longest mount point above it
// (the last one listed when several are mounted on the same point).
std::optional<MountEntry> MountHolding(std::span<const MountEntry> mounts, std::string_view path);

// What is wrong with sharing pages over this mount, nothing when it is no
// NFS mount or one mounted as the door needs (NFS 4.1 or later, lookupcache
// positive or none, locks kept by the server: no local_lock).
std::vector<std::string> NfsProblems(const MountEntry& mount);

// Looks up the host directory in /proc/mounts and reports its NFS problems.
void CheckSharedMount(Report& report, std::string_view what, std::string_view dosDir);

}  // namespace lkpcheck
