#pragma once
// The door's command line: options before the one argument, the
// configuration file.
//
//   lkp [--node N] [--dropfile PATH] [--connect [HOST:]PORT] [--] CONFIG
//   lkp --who [--json] [--] CONFIG
//
// Without options the door reads its command line as it always has; words
// after the configuration file are not looked at.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "doorenv/context/door_context.h"

namespace door {

struct DoorOptions {
  std::optional<int> node;                // --node: as TASK, and over it
  std::string dropFile;                   // --dropfile: the drop file, in place of the search
  std::string connect;                    // --connect: where the caller's line is
  std::optional<std::string> configFile;  // nothing: the usage refusal
  bool who = false;                       // --who: the rows, printed, and no session
  bool json = false;                      // --json: with --who, as JSON
};

// A mistake in the options, said in one line (without a line end).
struct OptionError {
  std::string message;
};

using ParsedCommandLine = std::variant<DoorOptions, OptionError>;

// The words after the program's name. Any option words for another program
// (lkpcheck's own) are taken out before.
ParsedCommandLine ParseDoorCommandLine(std::span<const std::string_view> words);

// The usage line naming the options, for --help and after an OptionError.
extern const char kOptionsUsage[];

// Hands the options to the session record before the session starts.
void ApplyDoorOptions(const DoorOptions& options, doorenv::DoorContext& session);

}  // namespace door
