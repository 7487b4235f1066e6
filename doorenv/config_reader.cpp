/*
 * Reads the configuration into the session and then starts the session again with it.
 * ReadDoorConfig opens the file, SplitConfigLine cuts each line into keyword and value, and
 * ApplyLine finds the keyword's slot in the session and runs the effect listed for it. Names given
 * in the file are kept apart until the start-up returns, so that they have the last word.
 */
#include "doorenv/config_reader.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "doorenv/config_keywords.h"
#include "doorenv/config_values.h"
#include "doorenv/door_context.h"
#include "doorenv/session.h"
#include "platform/clock.h"
#include "platform/share_file.h"
#include "platform/text_reader.h"

namespace doorenv {
namespace {

constexpr std::size_t kLineBound = 257;  // 256 characters and the terminator
constexpr std::size_t kKeywordLength = 32;
constexpr std::uint8_t kErrorNoConfigFile = 4;

// What the reader holds while it runs.
struct ReaderState {
  std::tm startedAt{};  // the weekday of the paging hours
};

using KeywordEffect = void (*)(DoorContext&, ReaderState&, std::string_view value);

struct KeywordRow {
  ConfigKeyword slot;
  KeywordEffect effect;
};

// Rows are found by their slot, so their order is free. A keyword without a row is recognised but
// has no effect here.
const KeywordRow kKeywordEffects[] = {
    {kKeyNode,
     [](DoorContext& d, ReaderState&, std::string_view v) {
       d.ConfiguredNode = static_cast<std::int16_t>(ParseNumber(v));
     }},
    {kKeyBBSDir, [](DoorContext& d, ReaderState&, std::string_view v) { d.BBSDir = v; }},
    {kKeySysopName,
     [](DoorContext& d, ReaderState&, std::string_view v) {
       d.ConfiguredSysopName = v;
       // A flag of its own lets an empty value count as given, which testing the text could not
       // show.
       d.ConfiguredSysopNameGiven = true;
     }},
    {kKeySystemName,
     [](DoorContext& d, ReaderState&, std::string_view v) {
       d.ConfiguredSystemName = v;
       d.ConfiguredSystemNameGiven = true;
     }},
    {kKeyLocalMode, [](DoorContext& d, ReaderState&, std::string_view) { d.LocalMode = 1; }},
};

std::string Upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, so a character above 127 must pass through unsigned
  // char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<platform::File> OpenConfigFile(std::string_view name) {
  using platform::Access;
  using platform::Share;
  if (auto file = platform::File::Open(name, Access::kRead, Share::kCompat)) return file;
  // A path that does not exist here may still name a file in the current
  // directory.
  std::size_t cut = name.find_last_of("\\:/");
  // Without a directory part, the second try would only repeat the first.
  if (cut == std::string_view::npos) return std::nullopt;
  return platform::File::Open(name.substr(cut + 1), Access::kRead, Share::kCompat);
}

void ApplyLine(DoorContext& door, ReaderState& state, const ConfigLine& line) {
  for (std::size_t slot = 0; slot < kConfigKeywordCount; ++slot) {
    if (door.ConfigKeywords[slot] != line.keyword) continue;
    for (const auto& row : kKeywordEffects) {
      if (row.slot == slot) row.effect(door, state, line.value);
    }
    // The first slot with this text wins, should two hold the same one.
    return;
  }
}

}  // namespace

// Cuts at the first semicolon wherever it stands, then trims: "  BBSDir  C:\BBS ; main" gives
// "BBSDIR" and "C:\BBS".
std::optional<ConfigLine> SplitConfigLine(std::string_view line) {
  line = line.substr(0, std::min(line.find_first_of("\n\r;"), line.size()));
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  line.remove_prefix(start);
  std::size_t keywordEnd = std::min(line.find_first_of(" \t"), line.size());
  ConfigLine result;
  // Only the keyword is cut to 32 characters; the value starts after the whole word, so the
  // surplus does not leak into it.
  result.keyword = Upper(line.substr(0, std::min(keywordEnd, kKeywordLength)));
  std::string_view value = line.substr(keywordEnd);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  result.value = std::string(value);
  return result;
}

void ReadDoorConfig() {
  DoorContext& door = Door();
  door.ConfigReadInProgress = true;
  ReaderState state;
  state.startedAt = platform::LocalNow();

  const std::string name = door.ConfigFileName.empty() ? "door.cfg" : door.ConfigFileName;
  if (auto file = OpenConfigFile(name)) {
    // Lines arrive upper-cased and the comparison is exact, so the session's texts must be
    // upper-cased first.
    for (auto& keyword : door.ConfigKeywords) keyword = Upper(keyword);
    platform::TextReader reader(*file, platform::CarriageReturns::kDropBeforeLineFeed);
    std::string line;
    while (reader.ReadLine(line, kLineBound)) {
      if (auto split = SplitConfigLine(line)) ApplyLine(door, state, *split);
    }
  } else {
    // A missing file is only noted; the start-up below still runs.
    door.LastError = kErrorNoConfigFile;
  }

  door.ConfigReadInProgress = false;
  // Set only around the StartSession call, to mark it as coming from here.
  door.ConfigReentry = true;
  StartSession();
  door.ConfigReentry = false;

  // Must follow StartSession, which would otherwise be free to replace these names.
  if (door.ConfiguredSysopNameGiven) door.SysopName = door.ConfiguredSysopName;
  if (door.ConfiguredSystemNameGiven) door.SystemName = door.ConfiguredSystemName;
}

}  // namespace doorenv
