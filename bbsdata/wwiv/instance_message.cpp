#include "bbsdata/wwiv/instance_message.h"

#include "bbsdata/wwiv/json_value.h"
#include "platform/new_file.h"

namespace bbsdata {
namespace {

constexpr int kNames = 1000;  // msg0.json to msg999.json, as the host tries them

}  // namespace

std::string FormatWwivInstanceMessage(const WwivInstanceMessage& message) {
  // The host's JSON writer indents by four spaces.
  return "{\n"
         "    \"message_type\": \"user\",\n"
         "    \"from_instance\": " +
         std::to_string(message.fromInstance) +
         ",\n"
         "    \"from_user\": " +
         std::to_string(message.fromUser) +
         ",\n"
         "    \"dest_inst\": " +
         std::to_string(message.destInstance) +
         ",\n"
         "    \"daten\": " +
         std::to_string(message.daten) +
         ",\n"
         "    \"message\": " +
         JsonQuoted(message.message) +
         "\n"
         "}";
}

std::optional<std::string> SendWwivInstanceMessage(std::string_view scratchDir,
                                                   const WwivInstanceMessage& message) {
  return platform::PublishNewFile(
      scratchDir, FormatWwivInstanceMessage(message),
      [](int k) { return "msg" + std::to_string(k) + ".json"; }, kNames);
}

}  // namespace bbsdata
