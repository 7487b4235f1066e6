#pragma once
// WWIV's instance messages: one JSON file msg<k>.json per message in the
// target instance's scratch directory (k the first free number, 0 to 999),
// read, shown and deleted by that instance at its next check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bbsdata {

struct WwivInstanceMessage {
  int fromInstance = 0;
  int fromUser = 0;
  int destInstance = 0;
  std::int64_t daten = 0;  // seconds since 1970
  std::string message;
};

// The file's contents as the host writes them: "message_type" "user" (the
// type WWIV's own pages carry) and the other fields in its order.
std::string FormatWwivInstanceMessage(const WwivInstanceMessage& message);

// Leaves the message in the scratch directory: the file appears whole
// under the first free name, never replacing a message already there.
// Nothing when it could not be written; else the file's name.
std::optional<std::string> SendWwivInstanceMessage(std::string_view scratchDir,
                                                   const WwivInstanceMessage& message);

}  // namespace bbsdata
