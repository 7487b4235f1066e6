/*
 * Turns a board's root directory into the settings and paths needed to reach its files.
 * LoadWwivBoard reads config.json whole through ReadWwivFile and hands the text to
 * ParseWwivConfig, which needs no file of its own. Settings left out get stock values, and
 * relative directories are resolved against the root.
 */
#include "bbsdata/wwiv/wwiv_board.h"

#include <chrono>

#include "bbsdata/host_files.h"
#include "bbsdata/wwiv/json_value.h"
#include "platform/record_lock.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::string_view kDefaultScratch = "e/%n/scratch";

// An absent member and one that yields no string both come back empty, so callers test only for
// empty before using a default.
std::string StringMember(const JsonValue& object, std::string_view name) {
  const JsonValue* member = object.Member(name);
  return member ? member->String().value_or("") : "";
}

}  // namespace

std::string WwivBoard::ScratchDir(int instance) const {
  std::string dir = scratchFormat;
  const std::string number = std::to_string(instance);
  for (std::size_t at = dir.find("%n"); at != std::string::npos; at = dir.find("%n", at)) {
    dir.replace(at, 2, number);
    // Goes on after the inserted number. For instance 12, "e/scratch/%n/%n" becomes
    // "e/scratch/12/12".
    at += number.size();
  }
  return Below(rootDir, dir);
}

std::string WwivConfigPath(std::string_view rootDir) {
  return Below(rootDir, "config.json");
}

std::optional<WwivBoard> ParseWwivConfig(std::string_view rootDir, std::string_view json) {
  const auto document = JsonValue::Parse(json);
  if (!document) return std::nullopt;
  const JsonValue* config = document->Member("config");
  if (!config || config->GetKind() != JsonValue::Kind::kObject) return std::nullopt;
  WwivBoard board;
  board.rootDir = WithSeparator(rootDir);
  std::string data = StringMember(*config, "datadir");
  board.dataDir = WithSeparator(Below(board.rootDir, data.empty() ? "data" : data));
  board.scratchFormat = StringMember(*config, "scratchdir_format");
  if (board.scratchFormat.empty()) board.scratchFormat = kDefaultScratch;
  board.systemName = StringMember(*config, "systemname");
  if (const JsonValue* users = config->Member("maxusers")) {
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined. Zero, negative and huge values count as not given.
    const double value = users->Number().value_or(0);
    board.maxUsers = value > 0 && value < 1e9 ? static_cast<int>(value) : 0;
  }
  return board;
}

std::optional<WwivBoard> LoadWwivBoard(std::string_view rootDir) {
  const auto json = ReadWwivFile(WwivConfigPath(rootDir));
  if (!json) return std::nullopt;
  return ParseWwivConfig(rootDir, *json);
}

std::optional<std::string> ReadWwivFile(std::string_view path, const platform::StopCheck& stop) {
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
  if (!file) return std::nullopt;
  const auto lock =
      platform::WholeFileFlock::Take(*file, platform::LockKind::kShared, kLockWait, stop);
  if (!lock) return std::nullopt;
  // The lock object lives until the return, so the whole read happens under it.
  return ReadWhole(*file);
}

}  // namespace bbsdata
