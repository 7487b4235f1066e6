#pragma once
// What WWIV says an instance is doing, from its location code as the
// host's Instance::location_description() words it, with the chain's
// description from data/chains.json for a caller in a chain.

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/wwiv/instance_record.h"
#include "platform/stop_check.h"

namespace bbsdata {

// The description of chain n (counted from 1) in chains.json's text,
// colour codes removed; nothing when there is no such chain.
std::optional<std::string> WwivChainDescription(std::string_view chainsJson, int chain);

std::string WwivLocationText(std::string_view dataDir, const WwivInstanceRecord& record,
                             const platform::StopCheck& stop = {});

// The text without WWIV's colour codes: pipe codes ("|#1", "|12"), heart
// codes (Ctrl-C and a digit) and ANSI colour sequences, as the host strips
// them.
std::string WwivStripColours(std::string_view text);

}  // namespace bbsdata
