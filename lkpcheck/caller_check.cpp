/*
 * Warns when the board's records put somebody other than the drop file's caller on the door's
 * node. Names are compared in a trimmed, upper-cased form, against both the caller's name and the
 * alias. A mismatch gives exactly one of two warnings, depending on whether the node was merely
 * assumed or was really given.
 */
#include "lkpcheck/caller_check.h"

#include "platform/text_case.h"

namespace lkpcheck {
namespace {

// Trims spaces and tabs at both ends, then folds case, so that "JANE CALLER " and "Jane Caller"
// compare equal. A name of blanks alone becomes empty.
std::string Comparable(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  return platform::UpperCase(name);
}

// The records may give the caller's name or alias, in any letter case.
bool SameCaller(const doorenv::DoorContext& door, std::string_view name) {
  const std::string theirs = Comparable(name);
  return theirs == Comparable(door.UserName.View()) || theirs == Comparable(door.Alias.View());
}

}  // namespace

void CheckCallerOnNode(Report& report, const doorenv::DoorContext& door, const StartUpFacts& facts,
                       const std::optional<NodeCaller>& onNode, int nodeCount) {
  // A mismatch means something only when a drop file was read, the session is not local and the
  // records name somebody.
  if (!facts.fromDropFile || door.LocalMode || !onNode || onNode->name.empty()) return;
  if (door.UserName.Empty() || SameCaller(door, onNode->name)) return;
  const std::string node = std::to_string(door.Node);
  const std::string ours = Quoted(door.UserName.View());
  const std::string theirs = Quoted(onNode->name);
  // The node counts as assumed only if nothing gave it, the drop file's format has no node line
  // and there are other nodes it could have been. On a one-node board the assumed node is the only
  // one, so the warning below applies instead.
  if (facts.nodeFrom == doorenv::NodeSource::kDefault && !facts.dropFileGivesNode &&
      nodeCount > 1) {
    report.Warning("no node is given (neither --node, TASK nor a Node line) and the drop file " +
                   std::string("names none, so the door runs as node ") + node + ", and node " +
                   node + "'s " + onNode->where + " says " + theirs + " is on it, not the drop " +
                   "file's " + ours + ": this caller would be shown node " + node +
                   "'s page (and it is removed) and page as node " + node +
                   "; start the door with the caller's node: " +
                   "--node N or TASK=N (the board's node placeholder)");
    return;
  }
  report.Warning("the drop file's caller is " + ours + " but node " + node + "'s " + onNode->where +
                 " (the node the door runs as) says " + theirs +
                 " is on it: the drop file is likely left from an earlier call (the door's "
                 "write-back at exit gives it a fresh " +
                 "stamp), or another node's; check where the board writes this node's drop " +
                 "file and have the door read it there (BBSDir, RA ... or --dropfile)");
}

}  // namespace lkpcheck
