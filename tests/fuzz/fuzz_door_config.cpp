// The door configuration file with a custom information file. Input: one
// flag byte, then the configuration text up to the first NUL and the custom
// file (CUSTOM.DAT) after it, both held in memory in the current directory,
// where the search for the custom file ends up whatever BBSDir says. Flag
// bit 0 puts "CustomFileName CUSTOM.DAT" in front of the configuration, bit
// 1 puts one "CustomFileLine" line for each line keyword behind it, bit 2
// names the configuration by a DOS path that names no file (the reader falls
// back to the bare name).
// ReadConfigFile is called on a fresh session record of its own, so the
// start-up (the drop file, the terminal) is never entered.
//
// Checked beyond "no crash": every line read (fgets(257) pieces of the text
// as text mode reads it) is split as a plain reading of the line rules
// splits it; ParseNumber, ParseHex, ParseColour and ParseTimeFields on its
// value give what their rules give; after the read LocalMode, Node,
// PortAddress, ChatUserColour and BBSDir hold what their last line says;
// and when every CustomFileName line names CUSTOM.DAT, the custom file opens
// at the first of them not after a LocalMode line, each later CustomFileLine
// line takes the file's next line (254 characters at most), and SystemName
// and Security hold what the last SystemName and Security lines gave.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/config/config_values.h"
#include "doorenv/context/door_context.h"
#include "fuzz_support.h"
#include "platform/memory_file_system.h"

namespace {

using doorenv::ConfigLine;

constexpr std::size_t kConfigBound = 257;
constexpr std::size_t kCustomLineLength = 254;
constexpr char kCustomName[] = "CUSTOM.DAT";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<ConfigLine> PlainSplit(std::string_view line) {
  const std::size_t cut = line.find_first_of("\n\r;");
  if (cut != std::string_view::npos) line = line.substr(0, cut);
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  line.remove_prefix(start);
  std::size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  ConfigLine split;
  split.keyword = Upper(line.substr(0, std::min<std::size_t>(end, 32)));
  std::string_view value = line.substr(end);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  split.value = std::string(value);
  return split;
}

std::int32_t PlainNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10u + unsigned(text[i] - '0');
  return static_cast<std::int32_t>(value);
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint16_t PlainHex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  text.remove_prefix(i);
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      HexValue(text[2]) >= 0) {
    text.remove_prefix(2);
  }
  unsigned value = 0;
  for (char c : text) {
    if (HexValue(c) < 0) break;
    value = (value * 16u + unsigned(HexValue(c))) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(value);
}

std::uint8_t PlainColour(std::string_view text) {
  static constexpr std::uint8_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7};
  unsigned attribute = 0x07;
  bool foreground = false;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string word = Upper(text.substr(i, end - i));
    i = end;
    std::size_t found = doorenv::kColourWordCount;
    for (std::size_t w = 0; w < doorenv::kColourWordCount; ++w) {
      if (word == doorenv::ColourWordTable()[w].text) found = w;
    }
    if (found == doorenv::kColourWordCount) continue;
    if (found == doorenv::kColourBright) {
      attribute |= 0x08;
    } else if (found == doorenv::kColourFlashing) {
      attribute |= 0x80;
    } else if (!foreground) {
      attribute = (attribute & ~0x07u) | kCodes[found];
      foreground = true;
    } else {
      attribute = (attribute & ~0x70u) | unsigned(kCodes[found]) << 4;
    }
  }
  return static_cast<std::uint8_t>(attribute);
}

// The value kinds on one text: each parser against its plain reading.
void CheckValueParsers(std::string_view text) {
  fuzz::Check(doorenv::ParseNumber(text) == PlainNumber(text), "ParseNumber");
  fuzz::Check(doorenv::ParseHex(text) == PlainHex(text), "ParseHex");
  fuzz::Check(doorenv::ParseColour(text) == PlainColour(text), "ParseColour");

  std::string_view rest = text;
  const doorenv::TimeFields fields = doorenv::ParseTimeFields(rest);
  fuzz::Check(fields.count >= 0 && fields.count <= 3, "ParseTimeFields: field count");
  fuzz::Check(rest.data() >= text.data() && rest.data() + rest.size() == text.data() + text.size(),
              "ParseTimeFields: the rest is not a suffix of the text");
  std::string_view plain = text;
  while (!plain.empty() && IsBlank(plain.front())) plain.remove_prefix(1);
  for (int f = 0; f < 3; ++f) {
    if (plain.empty() || !IsDigit(plain.front())) {
      fuzz::Check(fields.count == f, "ParseTimeFields: too many fields");
      break;
    }
    unsigned value = 0;
    while (!plain.empty() && IsDigit(plain.front())) {
      value = (value * 10u + unsigned(plain.front() - '0')) & 0xFFFFu;
      plain.remove_prefix(1);
    }
    fuzz::Check(fields.count > f && fields.numbers[f] == value, "ParseTimeFields: a field");
    if (!plain.empty() && std::string_view(":.,;").find(plain.front()) != std::string_view::npos)
      plain.remove_prefix(1);
  }
  fuzz::Check(plain.size() == rest.size(), "ParseTimeFields: advanced by a different amount");
  fuzz::Check(doorenv::MinutesOfDay(fields) ==
                  static_cast<std::uint16_t>(fields.numbers[0] * 60 + fields.numbers[1]),
              "MinutesOfDay");
}

// The custom file's lines as the reader hands them out.
std::vector<std::string> CustomLines(std::string_view bytes) {
  const std::string text = fuzz::TextModeText(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf;
    lines.push_back(text.substr(start, std::min(end - start, kCustomLineLength)));
    start = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool envCleared = [] {
    for (const char* name : {"RA", "QUICK", "PCB", "BBS", "TASK"}) ::unsetenv(name);
    return true;
  }();
  (void)envCleared;
  if (size < 1) return -1;
  const std::uint8_t flags = data[0];
  const auto [configBytes, customBytes] = fuzz::SplitAtNul(fuzz::Bytes(data + 1, size - 1));

  std::string config;
  if (flags & 1) config += "CustomFileName CUSTOM.DAT\r\n";
  config += configBytes;
  if (flags & 2) {
    config += "\r\n";
    for (const auto& row : doorenv::LineKeywordTable()) {
      config += "CustomFileLine ";
      config += row.text;
      config += "\r\n";
    }
  }
  platform::MemoryFileSystem files;
  files.Add("door.cfg", config);
  files.Add(kCustomName, customBytes);

  doorenv::DoorContext door;
  doorenv::FillKeywordSlots(door);
  door.ConfigFileName = (flags & 4) ? "Q:\\NO\\SUCH\\door.cfg" : "door.cfg";
  doorenv::ConfigReaderState state;
  doorenv::ReadConfigFile(door, state, files);
  fuzz::Check(!state.custom.IsOpen(), "the custom file was left open");
  fuzz::Check(door.LastError == 0, "the configuration file did not open");

  // The same lines read plainly.
  const std::vector<std::string> custom = CustomLines(customBytes);
  bool localMode = false;
  std::optional<std::int16_t> node;
  std::optional<std::uint16_t> portAddress;
  std::optional<std::uint8_t> chatUserColour;
  std::string bbsDir;
  bool predictable = true;
  bool customNode = false;  // a custom file line may set the node
  bool opened = false;
  std::size_t customAt = 0;
  std::optional<std::string> systemName;
  std::optional<std::uint16_t> security;
  fuzz::ForEachPiece(fuzz::TextModeText(config), kConfigBound, [&](std::string_view piece) {
    const auto split = doorenv::SplitConfigLine(piece);
    const auto plain = PlainSplit(piece);
    fuzz::Check(split.has_value() == plain.has_value(), "a line split where it is blank or not");
    if (!split) return true;
    fuzz::Check(split->keyword == plain->keyword, "the keyword is not the line's first word");
    fuzz::Check(split->value == plain->value, "the value is not the rest of the line, trimmed");
    CheckValueParsers(split->value);
    const std::string& k = plain->keyword;
    const std::string& v = plain->value;
    if (k == "LOCALMODE") localMode = true;
    if (k == "NODE") node = static_cast<std::int16_t>(PlainNumber(v));
    if (k == "PORTADDRESS") portAddress = PlainHex(v);
    if (k == "CHATUSERCOLOUR") chatUserColour = PlainColour(v);
    if (k == "BBSDIR" && v.size() <= 59) bbsDir = std::string(doorenv::FixedText<59>(v).View());
    if (k == "CUSTOMFILELINE" && Upper(v) == "NODE") customNode = true;
    if (k == "CUSTOMFILENAME") {
      if (v != kCustomName) predictable = false;
      if (!opened && !localMode) opened = true;
    }
    if (k == "CUSTOMFILELINE" && opened && customAt < custom.size()) {
      const std::string& line = custom[customAt++];
      const std::string which = Upper(v);
      if (which == "SYSTEMNAME") systemName = std::string(doorenv::FixedText<39>(line).View());
      if (which == "SECURITY") security = static_cast<std::uint16_t>(PlainNumber(line));
      // A node number past a node (it would wrap) is passed over.
      if (which == "NODE" && doorenv::IsNodeNumber(PlainNumber(line))) {
        node = static_cast<std::int16_t>(PlainNumber(line));
      }
    }
    return true;
  });
  for (const std::string& line : custom) CheckValueParsers(line);

  fuzz::Check(door.LocalMode == (localMode ? 1 : 0), "LocalMode");
  if (predictable || !customNode) {
    fuzz::Check(door.ConfiguredNode == node.value_or(-1), "Node");
  }
  fuzz::Check(door.PortAddress == portAddress.value_or(0), "PortAddress");
  fuzz::Check(door.ChatUserColour == chatUserColour.value_or(0), "ChatUserColour");
  fuzz::Check(door.BBSDir == bbsDir, "BBSDir");
  if (predictable) {
    fuzz::Check((door.InfoFileKind == doorenv::kCustomFile) == opened,
                "the custom file opened where it should not or did not where it should");
    fuzz::Check(door.SystemName == systemName.value_or(""), "SystemName from the custom file");
    fuzz::Check(door.Security == security.value_or(opened ? 1 : 0),
                "Security from the custom file");
  }

  // What is held back until after the start-up, without the change of
  // directory (the target keeps to its scratch directory).
  state.pending.doorDir.reset();
  doorenv::ApplyPendingSettings(door, state.pending);
  return 0;
}
