#pragma once
// The door configuration file reader, installed as the ConfigReader hook.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doorenv/config/config_reader_state.h"
#include "doorenv/context/door_context.h"
#include "platform/file_system.h"

namespace doorenv {

// A configuration line is read in pieces of at most 256 characters (the
// bound counts the terminator); the rest of a longer line is read as a line
// of its own.
constexpr std::size_t kConfigLineBound = 257;

// LastError when no configuration file opens.
constexpr std::uint8_t kErrorNoConfigFile = 4;

// Opens the configuration file; a path that cannot be opened is tried once
// more as the bare name in the current directory. `opened`, when given,
// receives the name last tried.
std::unique_ptr<platform::ByteSource> OpenConfigFile(
    std::string_view name, std::string* opened = nullptr,
    const platform::FileSystem& files = platform::RealFileSystem());

// The reading part: every line of the configuration file applied in order
// (the custom information file, found and opened in the same files, read
// along with it and closed at the end). LastError 4 when no file opens.
void ReadConfigFile(DoorContext& door, ConfigReaderState& state,
                    const platform::FileSystem& files = platform::RealFileSystem());

// The held-back settings, after the start-up has read the door information
// file: paging hours, inactivity timeout, sysop and system name, page
// duration, and last the change into DoorDir.
void ApplyPendingSettings(DoorContext& door, const PendingSettings& pending);

// One configuration line split by the line rules: the keyword (first 32
// characters, upper-cased) and the trimmed value. Nothing for a blank or
// comment line.
struct ConfigLine {
  std::string keyword;
  std::string value;
};
std::optional<ConfigLine> SplitConfigLine(std::string_view line);

}  // namespace doorenv
