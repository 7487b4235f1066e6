#pragma once
// The status file the Lookabout module keeps inside ENiGMA½
// (hosts/enigma/lookabout/bridge.js), which holds who is on which node only
// in its own process. Lines of tab-separated fields in code page 437, each
// ended by LF, no control character in any text:
//
//   LOOKABOUT-ENIGMA 1
//   board <TAB> the board's name
//   nodes <TAB> node count
//   node <TAB> n <TAB> authenticated <TAB> available <TAB> visible <TAB>
//        minutes on <TAB> user name <TAB> real name <TAB> location <TAB>
//        activity (the current menu's desc)     one line a connection
//   end
//
// Flags are 0 or 1; nodes come in rising order; a node without a line is
// free. The module writes the file under a temporary name and renames it,
// whenever something changed, and otherwise refreshes its stamp every 30
// seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbsdata {

inline constexpr std::string_view kEnigmaStatusFile = "nodes.txt";
inline constexpr std::string_view kEnigmaStatusHeader = "LOOKABOUT-ENIGMA 1";
// Three missed refreshes: the module is not running, and the rows in the
// file are callers long gone.
inline constexpr std::int64_t kEnigmaStaleSeconds = 90;

struct EnigmaNode {
  int node = 0;
  bool authenticated = false;
  bool available = false;
  bool visible = false;
  int minutesOn = 0;
  std::string userName;
  std::string realName;
  std::string location;
  std::string activity;
};

struct EnigmaStatus {
  std::string boardName;
  int nodeCount = 0;
  std::vector<EnigmaNode> nodes;

  // Node n's line; nothing for a free node.
  const EnigmaNode* Node(int n) const;
};

// Nothing when the text is not one whole status file of this layout.
std::optional<EnigmaStatus> ParseEnigmaStatus(std::string_view text);

std::string EnigmaStatusPath(std::string_view dir);

enum class EnigmaStatusRead { kRead, kMissing, kUnreadable, kDamaged };

struct EnigmaStatusReading {
  EnigmaStatusRead result = EnigmaStatusRead::kUnreadable;
  EnigmaStatus status;
  std::int64_t modified = 0;  // the file's stamp, seconds since 1970
};

EnigmaStatusReading ReadEnigmaStatus(std::string_view dir);

// Whether a file last refreshed at `modified` is past keeping at `now`.
bool EnigmaStatusIsStale(std::int64_t modified, std::int64_t now);

}  // namespace bbsdata
