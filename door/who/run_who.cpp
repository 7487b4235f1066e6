#include "door/who/run_who.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <variant>

#include "bbsdata/system_locator.h"
#include "door/board_files.h"
#include "door/dos_node_source.h"
#include "door/scan_state.h"
#include "door/who/who_report.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/config/config_reader_state.h"
#include "doorenv/config/door_dir.h"
#include "doorenv/context/door_context.h"

namespace who {
namespace {

constexpr int kFailed = 1;

int Refuse(const std::string& text) {
  std::fputs(("lkp --who: " + text).c_str(), stderr);
  return kFailed;
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return IsoTime(local, local.tm_gmtoff);
}

}  // namespace

int RunWho(const door::DoorOptions& options) {
  if (!options.configFile) {
    return Refuse("the configuration file is needed: lkp --who [--json] <config.fil>\n");
  }
  auto loaded = door::LoadBoardFiles();
  if (const auto* refusal = std::get_if<door::BoardFilesError>(&loaded)) {
    return Refuse(refusal->message);
  }
  door::BoardFiles& board = std::get<door::BoardFiles>(loaded);

  // Of the configuration only what places the board: BBSDir, SystemName and
  // DoorDir, which the door changes into before it reads the board.
  auto config = std::make_unique<doorenv::DoorContext>();
  config->ConfigFileName = *options.configFile;
  auto state = std::make_unique<doorenv::ConfigReaderState>();
  doorenv::ReadConfigFile(*config, *state);
  if (config->LastError == doorenv::kErrorNoConfigFile) {
    return Refuse("the configuration file " + *options.configFile + " cannot be read\n");
  }
  if (state->pending.doorDir) doorenv::ChangeToDoorDir(*state->pending.doorDir);

  bbsdata::SystemLocator locator;
  std::unique_ptr<door::NodeSource> dosSource;
  if (!board.hostSource) {
    bbsdata::ReadSystemLocator(locator, config->BBSDir);
    auto dos = std::make_unique<door::DosNodeSource>(*board.nodeDirs, *board.activities, locator);
    // As fast as the door, from what it remembers of the logs, but leaving
    // its records as they are: none is made or brought up to date.
    auto store = door::ScanStateStore::ForDoor(*options.configFile, false);
    dos->UseScanState(store ? std::optional(store->ReadOnly()) : std::nullopt);
    dosSource = std::move(dos);
  }
  door::NodeSource& source = board.hostSource ? *board.hostSource : *dosSource;

  // As on the screen, node 1 is always there; the DOS board names at most
  // its LKNODES.CFG's directories.
  int count = std::max<int>(1, source.NodeCount());
  if (!board.hostSource) count = std::min<int>(count, static_cast<int>(door::kNodeDirCount));
  const std::vector<door::StatedRow> rows = source.StatedRows(count);

  std::string out;
  if (options.json) {
    const std::string name = config->ConfiguredSystemNameGiven ? config->ConfiguredSystemName.Str()
                                                               : source.SystemName();
    out = WhoJson(name, NowText(), WhoNodes(rows));
  } else {
    out = WhoText(rows);
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    return kFailed;
  }
  return 0;
}

}  // namespace who
