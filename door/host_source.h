#pragma once
// The node source for the host LKHOST.CFG names.

#include <memory>
#include <string>

#include "door/host_setting.h"
#include "door/node_source.h"

namespace door {

// Opens the host's records; nothing, with the reason in `error` (one line,
// no line end), when its directory or node file cannot be read.
std::unique_ptr<NodeSource> OpenHostSource(const HostSetting& setting, std::string& error);

}  // namespace door
