#pragma once
// Reading WWIV's data/instance.dat while the board runs. WWIV takes an
// exclusive flock() on the whole file for every open, reading or writing,
// so a shared flock keeps its writers out while the door reads.

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/wwiv/instance_record.h"
#include "platform/stop_check.h"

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
// while) and taken only when two reads agree; a short or torn record is read
// again a bounded number of times. Past the wait it is read without the lock
// once, taken only when several reads some milliseconds apart agree and the
// record is valid, else unreadable. A stop asked for ends every wait.
WwivInstanceReading ReadWwivInstance(std::string_view dataDir, int instance,
                                     const platform::StopCheck& stop = {});

}  // namespace bbsdata
