#include "bbsdata/wwiv/instance_message.h"

#include "bbsdata/wwiv/json_value.h"
#include "platform/new_file.h"

namespace bbsdata {
namespace {

constexpr int kNames = 1000;  // msg0.json to msg999.json, as the host tries them

constexpr char kHeart = 3;  // Ctrl-C
constexpr char kVerticalLine = static_cast<char>(0xB3);

bool OpensPipeCode(char next) {
  return (next >= '0' && next <= '9') || next == '#' || next == '@' || next == '{' || next == '[';
}

bool IsControl(char c) {
  // Without the cast, a signed char would make the CP437 bytes from 0x80 up negative and count
  // them as controls.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string WwivPlainMessageText(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kHeart) {
      // A control byte after Ctrl-C is not swallowed but judged in the next round: in Ctrl-C
      // Ctrl-C 1, the second Ctrl-C takes the 1.
      if (i + 1 < text.size() && !IsControl(text[i + 1])) ++i;  // its colour goes too
    } else if (!IsControl(text[i])) {
      plain += text[i];
    }
  }
  // Only now, with the controls gone, is it known what follows each '|'.
  for (std::size_t i = 0; i + 1 < plain.size(); ++i) {
    // A '|', an ESC and a '[' have become "|[" by now and end as 0xB3 and '['. In "||1" the first
    // bar stays and the second changes.
    if (plain[i] == '|' && OpensPipeCode(plain[i + 1])) plain[i] = kVerticalLine;
  }
  return plain;
}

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
         JsonQuoted(WwivPlainMessageText(message.message)) +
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
