/*
 * Turns the command line's words into door options or a single error message, and copies accepted
 * options onto the session record. Parsing checks every value before storing it and checks
 * combinations once all options are read; applying does no checks of its own and relies on that.
 */
#include "door/command_line.h"

#include <charconv>

#include "platform/tcp_connect.h"

namespace door {
namespace {

// Page files carry the node in three digits.
constexpr int kHighestNode = 999;
// The drop file's path is kept with the session record's room for it.
constexpr std::size_t kLongestDropFile = decltype(doorenv::DoorContext::InfoFilePath)::kCapacity;

// The whole text must be a number: "12x" stops early and is refused, as is an empty text or one
// too large for an int, while "007" gives 7.
std::optional<int> NodeNumber(std::string_view text) {
  int node = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), node);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (node < 1 || node > kHighestNode) return std::nullopt;
  return node;
}

}  // namespace

const char kOptionsUsage[] =
    "Usage: lkp [--node N] [--dropfile PATH] [--connect [HOST:]PORT] <config.fil>\n"
    "       lkp --who [--json] <config.fil>\n";

ParsedCommandLine ParseDoorCommandLine(std::span<const std::string_view> words) {
  DoorOptions options;
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    std::string_view word = words[i];
    // A bare "--" ends the options, so a config file whose name starts with dashes can follow it.
    if (word == "--") {
      ++i;
      break;
    }
    if (!word.starts_with("--")) break;
    if (word == "--who" || word == "--json") {
      (word == "--who" ? options.who : options.json) = true;
      continue;
    }
    std::string_view name = word;
    std::optional<std::string_view> value;
    // Only the first equals sign splits, so "--dropfile=a=b" keeps "a=b" as its path.
    if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    if (name != "--node" && name != "--dropfile" && name != "--connect") {
      return OptionError{"unknown option " + std::string(name)};
    }
    if (!value) {
      if (i + 1 == words.size()) return OptionError{std::string(name) + " needs a value"};
      // The next word is taken as the value even if it looks like an option, and is skipped by the
      // loop.
      value = words[++i];
    }
    if (name == "--node") {
      options.node = NodeNumber(*value);
      if (!options.node) {
        return OptionError{"--node needs a node number from 1 to " + std::to_string(kHighestNode) +
                           ", not \"" + std::string(*value) + "\""};
      }
    } else if (name == "--dropfile") {
      if (value->empty() || value->size() > kLongestDropFile) {
        return OptionError{"--dropfile needs the drop file's path, at most " +
                           std::to_string(kLongestDropFile) + " characters"};
      }
      options.dropFile = *value;
    } else {
      if (!platform::ParseTcpTarget(*value)) {
        return OptionError{"--connect needs PORT or HOST:PORT (a port from 1 to 65535), not \"" +
                           std::string(*value) + "\""};
      }
      options.connect = *value;
    }
  }
  // Tested after the loop so that --json may come before --who.
  if (options.json && !options.who) return OptionError{"--json goes with --who"};
  // The rows are printed without a caller: there is no session to start.
  if (options.who && (options.node || !options.dropFile.empty() || !options.connect.empty())) {
    return OptionError{"--who takes no --node, --dropfile or --connect"};
  }
  if (i < words.size()) options.configFile = std::string(words[i]);
  return options;
}

void ApplyDoorOptions(const DoorOptions& options, doorenv::DoorContext& session) {
  // The cast loses nothing, as parsing allows at most 999.
  if (options.node) session.CommandLineNode = static_cast<std::int16_t>(*options.node);
  session.DropFileOption = options.dropFile;
  session.ConnectTo = options.connect;
  // Without a config file on the command line the session keeps the name it has.
  if (options.configFile) session.ConfigFileName = *options.configFile;
}

}  // namespace door
