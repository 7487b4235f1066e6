#pragma once
// A WWIV 5 board as its config.json in the board's root describes it: the
// data directory, the pattern of each instance's scratch directory, the
// board's name and its user count limit.

#include <optional>
#include <string>
#include <string_view>

#include "platform/stop_check.h"

namespace bbsdata {

struct WwivBoard {
  std::string rootDir;        // as given, with a final separator
  std::string dataDir;        // "datadir", below the root unless absolute
  std::string scratchFormat;  // "scratchdir_format", %n standing for the instance
  std::string systemName;     // "systemname"
  int maxUsers = 0;           // "maxusers"; 0 when not given

  // The scratch directory of instance n, where its messages are left.
  std::string ScratchDir(int instance) const;
};

std::string WwivConfigPath(std::string_view rootDir);

// The board from config.json's text; nothing when it is not a WWIV 5
// configuration (not JSON, or no "config" object).
std::optional<WwivBoard> ParseWwivConfig(std::string_view rootDir, std::string_view json);

// Reads config.json as the host does (under a shared flock); nothing when
// it cannot be read or parsed.
std::optional<WwivBoard> LoadWwivBoard(std::string_view rootDir);

// Reads a whole file of the board under a shared flock, the lock WWIV's own
// writers exclude; nothing when it cannot be opened or locked in time.
std::optional<std::string> ReadWwivFile(std::string_view path,
                                        const platform::StopCheck& stop = {});

}  // namespace bbsdata
