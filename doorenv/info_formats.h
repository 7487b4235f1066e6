#pragma once
// The door information files the session can start from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorenv/door_context.h"
#include "platform/share_file.h"

namespace doorenv {

// Reads one format from an open file into the session; false when a required
// line is missing. Sets InfoFileKind.
using InfoFormatReader = bool (*)(platform::File& file, DoorContext& door);

struct InfoFormat {
  std::string_view name;  // file name as searched (index 0 is made from the node)
  InfoFormatReader read;
};

// The names searched for, in search and tie-break order; index 0 is the
// node's own DORINFOn.DEF.
std::span<const InfoFormat> InfoFormats();

// The node's own DORINFOn.DEF name: 0-9 as digits, 10-35 as A-Z, any other
// node DORINFO1.DEF.
std::string NodeDorinfoName(int node);

// The names to search for, index for index with InfoFormats().
std::vector<std::string> InfoFileNames(int node);

// Reads the file at InfoFilePath by the format of the given index.
bool ReadInfoFile(std::size_t index, DoorContext& door);

// The DORINFOn.DEF reader.
bool ReadDorinfo(platform::File& file, DoorContext& door);

}  // namespace doorenv
