#pragma once
// The node source for the host LKHOST.CFG names.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "door/host_setting.h"
#include "door/node_source.h"

namespace door {

// Opens the host's records; nothing, with the reason in `error` (one line,
// no line end), when its directory or node file cannot be read.
std::unique_ptr<NodeSource> OpenHostSource(const HostSetting& setting, std::string& error);

// A host's node record that could not be read leaves the node's row blank
// and the node unpaged; the board's log is told once per node.
class UnreadRecords {
 public:
  void Note(int node, std::string_view file) const;

 private:
  mutable std::set<int> said_;
};

}  // namespace door
