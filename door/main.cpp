/*
 * Answers --help and --version itself, sends a --who command line to who::RunWho and leaves
 * everything else to door::RunDoor. The words are parsed here only to spot --who; RunDoor gets the
 * untouched argc and argv. The chosen branch's result is the exit status.
 */
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <variant>
#include <vector>

#include "door/command_line.h"
#include "door/door_flow.h"
#include "door/who/run_who.h"

// --help and --version are answered before anything else, so neither is
// ever taken for a configuration file's name.
int main(int argc, char** argv) {
  // Only a lone option counts: lkp --help x has argc 3 and goes on to the parser below.
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help") {
      std::fputs(door::kOptionsUsage, stdout);
      std::fputs(
          "   The board starts it for one caller, with the caller on standard input and\n"
          "   output. It shows who is on-line on each node and pages another node.\n"
          "   --node N            the node number (over TASK and the configuration's Node)\n"
          "   --dropfile PATH     the drop file to read, instead of searching for one\n"
          "   --connect PORT      connect to PORT on 127.0.0.1 (or HOST:PORT) and take that\n"
          "                       connection as the caller's line\n"
          "   --who               print each node's row, without a caller, and exit\n"
          "   --json              with --who: as JSON, for a web page\n"
          "   lkp --version prints the version; lkpcheck <config.fil> checks a set-up.\n",
          stdout);
      return 0;
    }
    if (option == "--version") {
      std::fputs("lkp (Lookabout) " LKP_VERSION "\n", stdout);
      return 0;
    }
  }
  // --who reads the board without a caller: no session is started.
  const std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  // With argc 0 the min above leaves an empty range instead of one that begins after its end.
  const door::ParsedCommandLine parsed = door::ParseDoorCommandLine(words);
  // A parse result other than DoorOptions gets no message here and falls through to RunDoor.
  if (const auto* options = std::get_if<door::DoorOptions>(&parsed)) {
    if (options->who) return who::RunWho(*options);
  }
  return door::RunDoor(argc, argv);
}
