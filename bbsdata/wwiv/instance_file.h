#pragma once
// Reading WWIV's data/instance.dat while the board runs. WWIV takes an
// exclusive flock() on the whole file for every open, reading or writing,
// so a shared flock keeps its writers out while the door reads.

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/wwiv/instance_record.h"

namespace bbsdata {

std::string WwivInstanceFilePath(std::string_view dataDir);

// Whether the file can be opened for reading.
bool CanReadWwivInstances(std::string_view dataDir);

// The instance count: the records less one (record 0 is not an instance);
// nothing when the file cannot be read.
std::optional<int> WwivInstanceCount(std::string_view dataDir);

enum class WwivInstanceRead { kRead, kBeyondFile, kUnreadable };

struct WwivInstanceReading {
  WwivInstanceRead result = WwivInstanceRead::kUnreadable;
  WwivInstanceRecord record;
};

// Instance n's record, read under the shared lock (waited for a bounded
// while; past it, read three times a little apart) and taken only when the
// reads agree; a short or torn record is read again a bounded number of
// times.
WwivInstanceReading ReadWwivInstance(std::string_view dataDir, int instance);

}  // namespace bbsdata
