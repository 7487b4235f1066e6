#pragma once
// A Mystic BBS board as its mystic.dat (in the Mystic root) describes it:
// the system and data directories, the board's name and its telnet node
// count. The door knows the layout of one data version only, and reads no
// other: a record of another layout would give wrong paths and rows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bbsdata {

struct MysticBoard {
  std::string rootDir;     // as given, with a final separator
  std::string systemPath;  // SystemPath, below the root unless absolute
  std::string dataPath;    // DataPath, likewise
  std::string name;        // BBSName
  int nodeCount = 0;       // inetTNNodes

  // DataPath/chat<N>.dat, node n's status while a caller is on it.
  std::string ChatPath(int node) const;
  // SystemPath/temp<N>/chat.tmp, the node messages waiting for node n.
  std::string MessagePath(int node) const;
};

enum class MysticBoardProblem {
  kNone,
  kUnreadable,    // no mystic.dat, or it cannot be read
  kOtherVersion,  // DataChanged names another data version
  kOtherSize,     // the version is right but the record is not 5282 bytes
};

struct MysticBoardRead {
  std::optional<MysticBoard> board;
  MysticBoardProblem problem = MysticBoardProblem::kUnreadable;
  std::string version;  // DataChanged as read, when the file had one
  std::uint64_t size = 0;
};

std::string MysticConfigPath(std::string_view rootDir);

// The board from mystic.dat's bytes.
MysticBoardRead ParseMysticConfig(std::string_view rootDir, std::string_view bytes);

// Reads mystic.dat as the host does (it takes no lock).
MysticBoardRead LoadMysticBoard(std::string_view rootDir);

// The problem in one line for the caller and the sysop, naming the file,
// what was found and what the door reads; empty for kNone.
std::string MysticBoardProblemText(const MysticBoardRead& read, std::string_view rootDir);

}  // namespace bbsdata
