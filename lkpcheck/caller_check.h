#pragma once
// The drop file's caller against who the board says is on the node the door
// settles on: a drop file left from an earlier call (the exit's write-back
// gives it a fresh stamp, so its age says nothing), or a node the door was
// not told, taken for node 1 and its pages.

#include <optional>
#include <string>

#include "doorenv/context/door_context.h"
#include "doorenv/session/session.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// How the start-up came by its node, for the checks after it.
struct StartUpFacts {
  bool fromDropFile = false;  // a drop file was read (no local or custom-file session)
  doorenv::NodeSource nodeFrom = doorenv::NodeSource::kDefault;
  bool dropFileGivesNode = false;  // the format has a node line
};

// Who the board's records say is on the door's node.
struct NodeCaller {
  std::string name;   // empty: nobody, or the records say nothing
  std::string where;  // "callers log", "record in node.dab", ...
};

// `onNode` is what the records give for door.Node (nothing when they cannot
// tell); `nodeCount` the board's node count.
void CheckCallerOnNode(Report& report, const doorenv::DoorContext& door, const StartUpFacts& facts,
                       const std::optional<NodeCaller>& onNode, int nodeCount);

}  // namespace lkpcheck
