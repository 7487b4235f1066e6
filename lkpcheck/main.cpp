// lkpcheck [door options] <config.fil>: reports, without changing any file,
// what the door started the same way would find.

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "door/command_line.h"
#include "lkpcheck/checker.h"

namespace {

constexpr char kHelp[] =
    "Usage: lkpcheck [--node N] [--dropfile PATH] [--connect [HOST:]PORT] <config.fil>\n"
    "   Run it as the board runs the door: in the door's directory, with the door's\n"
    "   options, argument and environment (TASK, DOSDRIVE_X, ...). It changes no file.\n"
    "   lkpcheck --version prints the version.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (option == "--version") {
      std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
      return 0;
    }
  }
  const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = door::ParseDoorCommandLine(words);
  if (const auto* mistake = std::get_if<door::OptionError>(&parsed)) {
    std::fprintf(stderr, "lkpcheck: %s\n%s", mistake->message.c_str(), kHelp);
    return lkpcheck::kUsage;
  }
  const auto& options = std::get<door::DoorOptions>(parsed);
  const auto result = lkpcheck::RunCheck(options);
  // The version heads the report, so a report sent in says what produced it.
  if (options.configFile) std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
  std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  return result.status;
}
