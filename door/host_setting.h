#pragma once
// LKHOST.CFG in the current directory: which host BBS's own records the
// door reads instead of the DOS board files. Line 1 names the host
// (Synchronet, WWIV, Mystic or ENiGMA, any letter case), line 2 its
// directory (Synchronet: the ctrl directory; WWIV: the board's root;
// Mystic: the root that holds mystic.dat; ENiGMA: the Lookabout module's
// directory). Without the file the door reads the DOS board files as it
// always has.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace door {

enum class HostKind { kSynchronet, kWwiv, kMystic, kEnigma };

struct HostSetting {
  HostKind kind = HostKind::kSynchronet;
  std::string directory;
};

// A refusal to start, in the words of the control-file messages.
struct HostSettingError {
  std::string message;  // one line, with its line end
};

// Nothing when there is no LKHOST.CFG.
using HostSettingRead = std::variant<std::monostate, HostSetting, HostSettingError>;

HostSettingRead LoadHostSetting();

std::string_view HostName(HostKind kind);

}  // namespace door
