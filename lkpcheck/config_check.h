#pragma once
// The door configuration file, line by line, applied to a scratch session
// record as the door's reader applies it.

#include <string_view>

#include "doorenv/config/config_reader_state.h"
#include "doorenv/context/door_context.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// Reads the named file (or, as the door does, its bare name in the current
// directory) into the record and the reader state; the custom information
// file, if one was declared, is read along and closed at the end.
void CheckConfigFile(Report& report, std::string_view name, doorenv::DoorContext& door,
                     doorenv::ConfigReaderState& state);

// What one recognised line did, in words; problems with it go to the report
// under the label.
std::string ValueTaken(Report& report, const std::string& label, std::size_t slot,
                       std::string_view value, doorenv::DoorContext& door,
                       doorenv::ConfigReaderState& state);

}  // namespace lkpcheck
