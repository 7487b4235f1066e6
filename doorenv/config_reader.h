#pragma once
// The door configuration file reader, installed as the ConfigReader hook.

#include <optional>
#include <string>
#include <string_view>

namespace doorenv {

// Reads the file named by ConfigFileName (default "door.cfg"), re-enters the
// session start-up, then applies the settings that override the door
// information file.
void ReadDoorConfig();

// One configuration line split by the line rules: the keyword (first 32
// characters, upper-cased) and the trimmed value. Nothing for a blank or
// comment line.
struct ConfigLine {
  std::string keyword;
  std::string value;
};
std::optional<ConfigLine> SplitConfigLine(std::string_view line);

}  // namespace doorenv
