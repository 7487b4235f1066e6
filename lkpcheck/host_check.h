#pragma once
// LKHOST.CFG and the host BBS's own records it names, as the door would read
// them: the files found, the node count, each node's record decoded, where
// pages would go, and every problem with its fix.

#include <optional>

#include "doorenv/context/door_context.h"
#include "lkpcheck/caller_check.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// True when the current directory holds LKHOST.CFG: the door then reads the
// host's records and none of the DOS board files, and this reports them.
bool UsesHost();

// What the host's records say about the door's own node.
struct HostNodes {
  int nodeCount = 0;
  std::optional<NodeCaller> onNode;  // nothing when its record was not read
};

// The LKHOST.CFG section and the host's files; `door` gives the caller's
// node for where a page from this node would be signed.
HostNodes CheckHost(Report& report, const doorenv::DoorContext& door);

}  // namespace lkpcheck
