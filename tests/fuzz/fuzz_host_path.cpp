// DOS path texts onto host paths, over a small board tree in the scratch
// directory. Input: a byte of flags (bit 0: DOSDRIVE_C is set to the text up
// to the first NUL, the path text being the rest; otherwise the rest of the
// input is the path text and DOSDRIVE_C is unset). Checks that hold for any
// text: the result is empty exactly when the text is, never holds a '\' or
// an empty component; and a relative text naming a file of the tree in any
// letter case resolves to it.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/dos_path.h"

namespace {

// No two directories differ only in case: a component that exists as written
// is taken as it is.
const char* const kTree[] = {
    "Node1/NWork/Callers.Log", "NODE2/NWORK/CALLERS.LOG", "bbs/mwork/users.dat",
    "bbs/mwork/PAGE.001",      "bbs/Sysdat2.Dat",
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void MakeTree() {
  for (const char* file : kTree) {
    const std::string path = file;
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      fuzz::MakeDir(path.substr(0, slash));
    }
    fuzz::WriteFile(path, "x");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScratchDir();
  static const bool once = (MakeTree(), true);
  (void)once;
  if (size < 1) return -1;
  std::string_view text = fuzz::Bytes(data + 1, size - 1);
  if (data[0] & 1) {
    const auto [drive, rest] = fuzz::SplitAtNul(text);
    ::setenv("DOSDRIVE_C", std::string(drive).c_str(), 1);
    text = rest;
  } else {
    ::unsetenv("DOSDRIVE_C");
  }

  const std::string host = platform::HostPath(text);
  fuzz::Check(host.empty() == text.empty(), "empty result for a text or a result for none");
  fuzz::Check(host.find('\\') == std::string::npos, "a backslash is left in the result");
  fuzz::Check(host.find("//") == std::string::npos, "the result has an empty component");

  // A relative text with either separator naming a file of the tree.
  std::string asHost(text);
  std::replace(asHost.begin(), asHost.end(), '\\', '/');
  for (const char* file : kTree) {
    if (Lower(asHost) == Lower(file)) {
      struct stat st;
      fuzz::Check(::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode),
                  "a file named in another letter case was not found");
    }
  }
  return 0;
}
