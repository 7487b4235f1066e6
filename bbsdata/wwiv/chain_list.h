#pragma once
// The chains of data/chains.json as far as the door's set-up depends on
// them: the command line, how WWIV runs it (its exec mode) and whether
// callers on several instances may run it at once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbsdata {

// chains.json's "exec_mode" words. "none" is the chain editor's
// "DOOR32 (Socket)": the door inherits the caller's socket and WWIV's own
// standard input and output; "STDIO" runs it on a pseudo-terminal WWIV
// copies to the caller.
enum class WwivExecMode { kSocket, kDos, kFossil, kStdio, kNetFoss, kListenPort, kUnixSocket };

struct WwivChain {
  std::string filename;  // the command line, placeholders unexpanded
  std::string description;
  WwivExecMode execMode = WwivExecMode::kSocket;
  bool multiUser = false;
};

// Every chain in chains.json's text, in order (chain n is element n-1);
// nothing when the text is no chains.json. A missing or unknown exec mode
// is WWIV's default, "none".
std::optional<std::vector<WwivChain>> WwivChains(std::string_view chainsJson);

// data/chains.json's path.
std::string WwivChainsPath(std::string_view dataDir);

// The exec mode as WWIV's chain editor names it.
std::string_view WwivExecModeName(WwivExecMode mode);

// Whether the command line runs lkp: a word "lkp", or one ending in "/lkp".
bool WwivChainRunsLkp(std::string_view filename);

}  // namespace bbsdata
