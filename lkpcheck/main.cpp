// lkpcheck [--as USER] [door options] <config.fil>: reports, without
// changing any file, what the door started the same way would find.
// lkpcheck --init-board MAINDIR NODES writes a new board's files.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "door/command_line.h"
#include "lkpcheck/checker.h"
#include "lkpcheck/init_board.h"
#include "lkpcheck/run_as.h"

namespace {

int Usage(const std::string& mistake) {
  std::fprintf(stderr, "lkpcheck: %s\n%s", mistake.c_str(), lkpcheck::kHelp);
  return lkpcheck::kUsage;
}

// --help and --version alone (after --as, if given) are never taken for a
// configuration file's name.
std::optional<int> Answered(const std::vector<std::string_view>& words) {
  if (words.size() != 1) return std::nullopt;
  if (words[0] == "--help") {
    std::fputs(lkpcheck::kHelp, stdout);
    return 0;
  }
  if (words[0] == "--version") {
    std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto status = Answered(words)) return *status;
  // lkpcheck's own options come first; the door's follow.
  std::optional<std::string> asUser;
  bool initBoard = false;
  while (!words.empty()) {
    const std::string_view word = words.front();
    if (word.starts_with("--as=")) {
      asUser = std::string(word.substr(5));
      words.erase(words.begin());
    } else if (word == "--as") {
      if (words.size() < 2) return Usage("--as needs a user name");
      asUser = std::string(words[1]);
      words.erase(words.begin(), words.begin() + 2);
    } else if (word == "--init-board") {
      initBoard = true;
      words.erase(words.begin());
      break;
    } else {
      break;
    }
  }
  if (asUser) {
    if (asUser->empty()) return Usage("--as needs a user name");
    if (auto refusal = lkpcheck::BecomeUser(*asUser)) {
      std::fprintf(stderr, "lkpcheck: %s\n", refusal->c_str());
      return lkpcheck::kUsage;
    }
  }
  if (auto status = Answered(words)) return *status;
  if (initBoard) {
    if (words.size() != 2) return Usage("--init-board needs MAINDIR and NODES");
    const auto result = lkpcheck::InitBoard(words[0], words[1]);
    std::fwrite(result.text.data(), 1, result.text.size(), result.status == 2 ? stderr : stdout);
    return result.status;
  }
  const auto parsed = door::ParseDoorCommandLine(words);
  if (const auto* mistake = std::get_if<door::OptionError>(&parsed)) {
    return Usage(mistake->message);
  }
  const auto& options = std::get<door::DoorOptions>(parsed);
  const auto result = lkpcheck::RunCheck(options, asUser.value_or(""));
  // The version heads the report, so a report sent in says what produced it.
  if (options.configFile) std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
  std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  return result.status;
}
