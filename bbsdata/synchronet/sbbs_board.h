#pragma once
// A Synchronet board as its ctrl directory describes it: main.ini (the
// board's name, its sysop, the data directory and one directory per node)
// and xtrn.ini (the external programs, by position and by code).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stop_check.h"

namespace bbsdata {

struct SbbsProgram {
  std::string code;
  std::string name;
};

struct SbbsBoard {
  std::string ctrlDir;                // as given, with a final separator
  std::string dataDir;                // [dir] data, below ctrl unless absolute
  std::string name;                   // the top-level "name"
  std::string sysop;                  // the top-level "operator"
  std::vector<std::string> nodeDirs;  // [node_dir], node n at n - 1
  std::vector<SbbsProgram> programs;  // [prog:SECTION:CODE] of xtrn.ini, in file order
  std::vector<std::string> gurus;     // the names of chat.ini's [guru:CODE] sections

  // The board's node count: the entries under [node_dir].
  int NodeCount() const { return static_cast<int>(nodeDirs.size()); }
};

std::string SbbsMainIniPath(std::string_view ctrlDir);

// Reads main.ini (and xtrn.ini and chat.ini when there are); nothing when main.ini
// cannot be read.
std::optional<SbbsBoard> LoadSbbsBoard(std::string_view ctrlDir);

// The program code a node's status.ini names ("xtrn"), if any.
std::optional<std::string> SbbsNodeProgramCode(const SbbsBoard& board, int node,
                                               const platform::StopCheck& stop = {});

}  // namespace bbsdata
