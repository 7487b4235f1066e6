#include "door/host_source.h"

#include "door/enigma_node_source.h"
#include "door/synchronet_node_source.h"
#include "door/wwiv_node_source.h"

namespace door {

std::unique_ptr<NodeSource> OpenHostSource(const HostSetting& setting, std::string& error) {
  switch (setting.kind) {
    case HostKind::kSynchronet:
      return SynchronetNodeSource::Open(setting.directory, error);
    case HostKind::kWwiv:
      return WwivNodeSource::Open(setting.directory, error);
    case HostKind::kEnigma:
      return EnigmaNodeSource::Open(setting.directory, error);
  }
  return nullptr;
}

}  // namespace door
