// lkpcheck <config.fil>: reports, without changing any file, what the door
// started the same way would find.

#include <cstdio>

#include "lkpcheck/checker.h"

int main(int argc, char** argv) {
  const auto result = lkpcheck::RunCheck(argc < 2 ? nullptr : argv[1]);
  std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  return result.status;
}
