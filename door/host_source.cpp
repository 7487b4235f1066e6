/*
 * Picks the node source that fits the host kind and passes its result and error text straight on,
 * and keeps the log to one line for a node whose record cannot be read.
 */
#include "door/host_source.h"

#include "door/enigma_node_source.h"
#include "door/mystic_node_source.h"
#include "door/synchronet_node_source.h"
#include "door/wwiv_node_source.h"
#include "platform/dos_path.h"
#include "platform/notice.h"

namespace door {

std::unique_ptr<NodeSource> OpenHostSource(const HostSetting& setting, std::string& error) {
  switch (setting.kind) {
    case HostKind::kSynchronet:
      return SynchronetNodeSource::Open(setting.directory, error);
    case HostKind::kWwiv:
      return WwivNodeSource::Open(setting.directory, error);
    case HostKind::kMystic:
      return MysticNodeSource::Open(setting.directory, error);
    case HostKind::kEnigma:
      return EnigmaNodeSource::Open(setting.directory, error);
  }
  return nullptr;
}

void UnreadRecords::Note(int node, std::string_view file) const {
  // insert tells whether the node is new to the set. The key is the node alone, so a second call
  // for node 5 stays silent even with another file.
  if (!said_.insert(node).second) return;
  platform::WriteLogLine("node " + std::to_string(node) + "'s record in " +
                         platform::HostPath(file) + " could not be read: its row is left " +
                         "blank and it cannot be paged");
}

}  // namespace door
