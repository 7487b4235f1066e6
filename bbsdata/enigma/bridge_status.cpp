/*
 * Reads the module's status file strictly: a text is accepted whole or refused, never taken in
 * part. ReadEnigmaStatus opens and reads the file, ParseEnigmaStatus cuts it into lines, and small
 * helpers check field counts, numbers, flags and texts, each giving nothing on a fault, which the
 * caller passes up. Fields stay views into the text until a node is built, so the text must
 * outlive the parse.
 */
#include "bbsdata/enigma/bridge_status.h"

#include <array>
#include <charconv>

#include "bbsdata/host_files.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

// The fields of a node line, in their order after "node".
enum class NodeField {
  kNode,
  kAuthenticated,
  kAvailable,
  kVisible,
  kMinutesOn,
  kUserName,
  kRealName,
  kLocation,
  kActivity,
  // Has to stay last, as kNodeFields takes its value: nine fields, ten with the word "node" in
  // front.
  kCount
};
constexpr std::size_t kNodeFields = static_cast<std::size_t>(NodeField::kCount);

constexpr int kMaxNode = 9999;
constexpr int kMaxMinutes = 9999999;
// A board of every node the door can count, each line at its longest.
constexpr std::size_t kFileLimit = 1u << 22;

// The line's fields split at tabs; nothing when their count is not `count`.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> Fields(std::string_view line) {
  std::array<std::string_view, count> fields;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t tab = line.find('\t');
    // Demands a tab after every field but the last, and none after that. With count 2, "board"
    // alone fails at i = 0 and a line with two tabs at i = 1.
    if ((tab == std::string_view::npos) != (i + 1 == count)) return std::nullopt;
    fields[i] = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  }
  return fields;
}

std::optional<int> Number(std::string_view text, int min, int max) {
  // Digits only, no sign or leading zero, as the module writes them.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int value = 0;
  // from_chars takes a minus sign, so "-1" gets this far and falls to the range check, the
  // callers' minimum being 0 or more. Overflow shows in error, trailing text such as "12x" in end.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<bool> Flag(std::string_view text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

std::optional<std::string> Text(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string_view> Keyed(std::string_view line, std::string_view key) {
  const auto fields = Fields<2>(line);
  if (!fields || (*fields)[0] != key) return std::nullopt;
  return (*fields)[1];
}

// The parameter after is the number of the node before, 0 for the first. Taking after + 1 as the
// minimum keeps the nodes rising and unique: after node 2, both 1 and 2 are refused.
std::optional<EnigmaNode> ParseNode(std::string_view line, int after) {
  const auto fields = Fields<kNodeFields + 1>(line);
  if (!fields || (*fields)[0] != "node") return std::nullopt;
  const auto at = [&](NodeField field) { return (*fields)[static_cast<std::size_t>(field) + 1]; };
  const auto node = Number(at(NodeField::kNode), after + 1, kMaxNode);
  const auto authenticated = Flag(at(NodeField::kAuthenticated));
  const auto available = Flag(at(NodeField::kAvailable));
  const auto visible = Flag(at(NodeField::kVisible));
  const auto minutes = Number(at(NodeField::kMinutesOn), 0, kMaxMinutes);
  auto userName = Text(at(NodeField::kUserName));
  auto realName = Text(at(NodeField::kRealName));
  auto location = Text(at(NodeField::kLocation));
  auto activity = Text(at(NodeField::kActivity));
  // These test whether a value is present, not what it is: a flag read as false passes.
  if (!node || !authenticated || !available || !visible || !minutes || !userName || !realName ||
      !location || !activity) {
    return std::nullopt;
  }
  // Filled by position, so this order must follow the declaration of EnigmaNode; swapped flags
  // would still compile.
  return EnigmaNode{*node,
                    *authenticated,
                    *available,
                    *visible,
                    *minutes,
                    std::move(*userName),
                    std::move(*realName),
                    std::move(*location),
                    std::move(*activity)};
}

}  // namespace

// The pointer leads into nodes and is good only until that vector changes or the status goes.
const EnigmaNode* EnigmaStatus::Node(int n) const {
  for (const auto& line : nodes) {
    if (line.node == n) return &line;
  }
  return nullptr;
}

std::optional<EnigmaStatus> ParseEnigmaStatus(std::string_view text) {
  // Every line ends with its LF; the last is "end".
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    // Finds an LF each time, as the text was seen to end in one; otherwise npos + 1 would wrap to
    // 0 and the loop would start over.
    const std::size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  // Must come before lines[1] and lines[2] are touched; the four are header, board, nodes and end.
  if (lines.size() < 4 || lines[0] != kEnigmaStatusHeader || lines.back() != "end") {
    return std::nullopt;
  }
  EnigmaStatus status;
  const auto board = Keyed(lines[1], "board");
  const auto count = Keyed(lines[2], "nodes");
  const auto boardName = board ? Text(*board) : std::nullopt;
  const auto nodeCount = count ? Number(*count, 1, kMaxNode) : std::nullopt;
  if (!boardName || !nodeCount) return std::nullopt;
  status.boardName = *boardName;
  status.nodeCount = *nodeCount;
  int last = 0;
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    auto node = ParseNode(lines[i], last);
    if (!node || node->node > status.nodeCount) return std::nullopt;
    last = node->node;
    status.nodes.push_back(std::move(*node));
  }
  return status;
}

std::string EnigmaStatusPath(std::string_view dir) {
  return Below(dir, kEnigmaStatusFile);
}

EnigmaStatusReading ReadEnigmaStatus(std::string_view dir) {
  EnigmaStatusReading reading;
  const std::string path = EnigmaStatusPath(dir);
  // The module replaces the file by renaming a new one over it: an open
  // file is always one whole version.
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
  if (!file) {
    reading.result = platform::TypeOf(path) == platform::FileType::kNone
                         ? EnigmaStatusRead::kMissing
                         : EnigmaStatusRead::kUnreadable;
    return reading;
  }
  // Taken from the open file, not the path, so stamp and text belong to one version even when a
  // new file is renamed over it meanwhile.
  const auto modified = file->ModifiedSeconds();
  // One byte past the limit is asked for, so that a file too long shows as such and is not parsed
  // cut off.
  const auto text = ReadWhole(*file, kFileLimit + 1);
  if (!modified || !text) return reading;
  reading.modified = *modified;
  auto status = text->size() <= kFileLimit ? ParseEnigmaStatus(*text) : std::nullopt;
  if (!status) {
    reading.result = EnigmaStatusRead::kDamaged;
    return reading;
  }
  reading.result = EnigmaStatusRead::kRead;
  reading.status = std::move(*status);
  return reading;
}

bool EnigmaStatusIsStale(std::int64_t modified, std::int64_t now) {
  return now - modified > kEnigmaStaleSeconds;
}

}  // namespace bbsdata
