#pragma once
// The door information files the session can start from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_layout.h"
#include "platform/file_system.h"

namespace doorenv {

// Reads one format from an open file into the session; false when a required
// line is missing or a read failed. Sets InfoFileKind.
using InfoFormatReader = bool (*)(const platform::ByteSource& file, DoorContext& door);

struct InfoFormat {
  std::string_view name;  // file name as searched (index 0 is made from the node)
  InfoFormatReader read;
};

// Indexes into InfoFormats() and InfoFileNames().
enum InfoFileIndex : std::size_t {
  kNodeDorinfoIndex,
  kDorinfo1Index,
  kChainTxtIndex,
  kSfdoorsDatIndex,
  kDoorSysIndex,
  kCallinfoBbsIndex,
  kDoor32SysIndex,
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
bool ReadInfoFile(std::size_t index, DoorContext& door,
                  const platform::FileSystem& files = platform::RealFileSystem());

// The readers of the formats, and their line layouts.
bool ReadDorinfo(const platform::ByteSource& file, DoorContext& door);
bool ReadDoorSys(const platform::ByteSource& file, DoorContext& door);
// Whether a DOOR.SYS first line (as read) starts the standard form.
bool IsDoorSysStandardForm(std::string_view first);
bool ReadChainTxt(const platform::ByteSource& file, DoorContext& door);
bool ReadSfdoorsDat(const platform::ByteSource& file, DoorContext& door);
bool ReadCallinfoBbs(const platform::ByteSource& file, DoorContext& door);
bool ReadDoor32Sys(const platform::ByteSource& file, DoorContext& door);

std::span<const LayoutRow> DorinfoLayout();
std::span<const LayoutRow> DoorSysLayout();       // the standard form, 52 lines
std::span<const LayoutRow> DoorSysShortLayout();  // 5 lines
std::span<const LayoutRow> ChainTxtLayout();
std::span<const LayoutRow> Door32SysLayout();
std::span<const LayoutRow> SfdoorsDatLayout();
std::span<const LayoutRow> CallinfoBbsLayout();

}  // namespace doorenv
