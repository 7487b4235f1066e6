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

// A text made plain for WWIV's output, which acts on pipe codes ("|#1",
// "|12", "|@" macros, "|{" and "|[" movements), heart codes (Ctrl-C and the
// character after it), Ctrl-O macros and ANSI sequences: a '|' that would
// start a pipe code becomes CP437's vertical line 0xB3, which looks the
// same; a heart code goes with its character, ESC and every other control
// byte go.
std::string WwivPlainMessageText(std::string_view text);

// The file's contents as the host writes them: "message_type" "user" (the
// type WWIV's own pages carry) and the other fields in its order; the
// message made plain (WwivPlainMessageText).
std::string FormatWwivInstanceMessage(const WwivInstanceMessage& message);

// Leaves the message in the scratch directory: the file appears whole
// under the first free name, never replacing a message already there.
// Nothing when it could not be written; else the file's name.
std::optional<std::string> SendWwivInstanceMessage(std::string_view scratchDir,
                                                   const WwivInstanceMessage& message);

}  // namespace bbsdata
