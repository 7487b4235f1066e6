// lkpcheck <config.fil>: reports, without changing any file, what the door
// started the same way would find.

#include <cstdio>
#include <string_view>

#include "lkpcheck/checker.h"

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help") {
      std::fputs(
          "Usage: lkpcheck <config.fil>\n"
          "   Run it as the board runs the door: in the door's directory, with the door's\n"
          "   argument and environment (TASK, DOSDRIVE_X, ...). It changes no file.\n"
          "   lkpcheck --version prints the version.\n",
          stdout);
      return 0;
    }
    if (option == "--version") {
      std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
      return 0;
    }
  }
  const auto result = lkpcheck::RunCheck(argc < 2 ? nullptr : argv[1]);
  // The version heads the report, so a report sent in says what produced it.
  if (argc >= 2) std::fputs("lkpcheck (Lookabout) " LKP_VERSION "\n", stdout);
  std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  return result.status;
}
