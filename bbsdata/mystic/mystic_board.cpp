/*
 * Turns the bytes of mystic.dat into a board or a named problem, and that problem into a line of
 * text. LoadMysticBoard reads the file and hands it to ParseMysticConfig, which checks the
 * version, then the size, before it takes any path from the record. Directories pass through
 * WithSeparator, so ChatPath and MessagePath can simply append to them.
 */
#include "bbsdata/mystic/mystic_board.h"

#include "bbsdata/host_files.h"
#include "bbsdata/mystic/mystic_records.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

// Far above any RecConfig: a file this long is no mystic.dat of any version.
constexpr std::size_t kReadLimit = 1 << 16;

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // An ESC in a damaged version text would otherwise reach the caller's screen.
    out += byte < 0x20 || byte >= 0x7F ? '?' : c;
  }
  return out;
}

}  // namespace

std::string MysticBoard::ChatPath(int node) const {
  return dataPath + "chat" + std::to_string(node) + ".dat";
}

std::string MysticBoard::MessagePath(int node) const {
  return systemPath + "temp" + std::to_string(node) + "/chat.tmp";
}

std::string MysticConfigPath(std::string_view rootDir) {
  return Below(rootDir, "mystic.dat");
}

MysticBoardRead ParseMysticConfig(std::string_view rootDir, std::string_view bytes) {
  MysticBoardRead read;
  read.size = bytes.size();
  // Leaves the default kUnreadable, and keeps the read of bytes[0] below within the text.
  if (bytes.empty()) return read;
  // DataChanged is the record's first field in every version.
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[0]), 8);
  // Bounded twice: by the 8 characters of the field and by what the file holds. The six bytes 08
  // 1B [ 2 J FF claim 8 characters but give 5.
  read.version = std::string(bytes.substr(1, std::min(length, bytes.size() - 1)));
  if (read.version != kMysticDataVersion) {
    read.problem = MysticBoardProblem::kOtherVersion;
    return read;
  }
  const auto config = DecodeMysticConfig(bytes);
  // One byte too many is refused like one too few.
  if (!config || bytes.size() != kMysticConfigBytes) {
    read.problem = MysticBoardProblem::kOtherSize;
    return read;
  }
  MysticBoard board;
  board.rootDir = WithSeparator(rootDir);
  board.systemPath =
      WithSeparator(Below(board.rootDir, config->Text(MysticConfigField::kSystemPath)));
  // With root /m, "data" becomes /m/data/, while an absolute "/mystic/" stays as it is.
  board.dataPath = WithSeparator(Below(board.rootDir, config->Text(MysticConfigField::kDataPath)));
  board.name = config->Text(MysticConfigField::kBbsName);
  board.nodeCount = static_cast<int>(config->Number(MysticConfigField::kTelnetNodes));
  read.board = std::move(board);
  read.problem = MysticBoardProblem::kNone;
  return read;
}

MysticBoardRead LoadMysticBoard(std::string_view rootDir) {
  auto file = platform::File::Open(MysticConfigPath(rootDir), platform::Access::kRead,
                                   platform::Share::kDenyNone);
  if (!file) return {};
  const auto bytes = ReadWhole(*file, kReadLimit);
  if (!bytes) return {};
  return ParseMysticConfig(rootDir, *bytes);
}

std::string MysticBoardProblemText(const MysticBoardRead& read, std::string_view rootDir) {
  const std::string path = MysticConfigPath(rootDir);
  // Shared by both layout problems, so each says what was expected as well as what was found.
  const std::string known = "the door reads Mystic 1.10's layout (data version " +
                            std::string(kMysticDataVersion) + ", " +
                            std::to_string(kMysticConfigBytes) + " bytes)";
  switch (read.problem) {
    case MysticBoardProblem::kNone:
      return {};
    case MysticBoardProblem::kUnreadable:
      return "There is no readable Mystic " + path + " (line 2 of your LKHOST.CFG)!";
    case MysticBoardProblem::kOtherVersion:
      return "Mystic's " + path + " is of data version \"" + Printable(read.version) +
             "\": " + known + " only!";
    case MysticBoardProblem::kOtherSize:
      return "Mystic's " + path + " is " + std::to_string(read.size) + " bytes long: " + known +
             " only!";
  }
  return {};
}

}  // namespace bbsdata
