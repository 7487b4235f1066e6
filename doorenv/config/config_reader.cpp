/*
 * Finds the configuration file, reads it line by line and hands each recognised keyword to
 * ApplyConfigKeyword by its slot number. Effects land in the DoorContext directly or wait in the
 * state's PendingSettings, which ApplyPendingSettings copies over later so that they win over
 * values set in between. The caller therefore runs ReadConfigFile first and ApplyPendingSettings
 * after the door information file has been read.
 */
#include "doorenv/config/config_reader.h"

#include <algorithm>

#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_values.h"
#include "doorenv/config/door_dir.h"
#include "platform/clock.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace doorenv {
namespace {

constexpr std::size_t kLineBound = kConfigLineBound;

}  // namespace

std::unique_ptr<platform::ByteSource> OpenConfigFile(std::string_view name, std::string* opened,
                                                     const platform::FileSystem& files) {
  using platform::Share;
  if (opened) *opened = std::string(name);
  if (auto file = files.OpenForReading(name, Share::kCompat)) return file;
  // A path that does not exist here may still name a file in the current
  // directory.
  std::size_t cut = name.find_last_of("\\:/");
  // A bare name was already looked up as given, so a second try would repeat the first.
  if (cut == std::string_view::npos) return nullptr;
  if (opened) *opened = std::string(name.substr(cut + 1));
  return files.OpenForReading(name.substr(cut + 1), Share::kCompat);
}

std::optional<ConfigLine> SplitConfigLine(std::string_view line) {
  line = line.substr(0, std::min(line.find_first_of("\n\r;"), line.size()));
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  line.remove_prefix(start);
  std::size_t keywordEnd = std::min(line.find_first_of(" \t"), line.size());
  ConfigLine result;
  // Only the stored keyword is cut; the value below starts after the whole word, so a 36-character
  // keyword followed by v still gives the value v.
  result.keyword = platform::UpperCase(line.substr(0, std::min(keywordEnd, kKeywordLength)));
  std::string_view value = line.substr(keywordEnd);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  result.value = std::string(value);
  return result;
}

void ReadConfigFile(DoorContext& door, ConfigReaderState& state,
                    const platform::FileSystem& files) {
  FillKeywordSlots(door);  // normally done by the first start-up entry already
  state.custom.UseFiles(files);
  const std::string name = door.ConfigFileName.empty() ? "door.cfg" : door.ConfigFileName;
  if (auto file = OpenConfigFile(name, nullptr, files)) {
    // Keywords from the file arrive in capitals, so the slots must be in capitals too or no match
    // is found. The change stays in the door after reading.
    for (auto& keyword : door.ConfigKeywords) keyword = platform::UpperCase(keyword);
    for (auto& keyword : door.LineKeywords) keyword = platform::UpperCase(keyword);
    platform::TextReader reader(*file, platform::CarriageReturns::kDropBeforeLineFeed);
    std::string line;
    while (reader.ReadLine(line, kLineBound)) {
      const auto split = SplitConfigLine(line);
      if (!split) continue;
      if (auto slot = FindKeyword(door.ConfigKeywords, split->keyword)) {
        ApplyConfigKeyword(door, state, *slot, split->value);
      }
    }
  } else {
    door.LastError = kErrorNoConfigFile;
  }
  state.custom.Close();
}

void ApplyPendingSettings(DoorContext& door, const PendingSettings& pending) {
  // Start and end count as a pair; with one of them missing, both existing hours stay.
  if (pending.pagingStart && pending.pagingEnd) {
    door.PagingStart = *pending.pagingStart;
    door.PagingEnd = *pending.pagingEnd;
  }
  if (pending.inactivityTimeout && *pending.inactivityTimeout != 0) {
    door.InactivityTimeout = *pending.inactivityTimeout;
  }
  // The Given flag decides, not the text, so without a configuration line the name already in the
  // door stays.
  if (door.ConfiguredSysopNameGiven) door.SysopName = door.ConfiguredSysopName;
  if (door.ConfiguredSystemNameGiven) door.SystemName = door.ConfiguredSystemName;
  if (pending.pageDuration) door.PageDuration = *pending.pageDuration;
  if (pending.doorDir) ChangeToDoorDir(*pending.doorDir);
}

}  // namespace doorenv
