// LKNODES.CFG: the input is the file (held in memory). Each entry must be
// what the first eight fgets(100) reads give, less their last character, cut
// at a NUL.

#include <cstddef>
#include <cstdint>

#include "door/control_files.h"
#include "fuzz_support.h"
#include "platform/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);
  platform::MemoryFileSystem files;
  files.Add("LKNODES.CFG", input);

  const auto table = door::LoadNodeDirTable(files);
  fuzz::Check(table.has_value(), "LKNODES.CFG did not load");

  const auto pieces = fuzz::FgetsPieces(input, 100, door::kNodeDirCount);
  for (std::size_t k = 0; k < door::kNodeDirCount; ++k) {
    std::string_view want;
    if (k < pieces.size()) want = std::string_view(pieces[k]).substr(0, pieces[k].size() - 1);
    want = want.substr(0, want.find('\0'));
    fuzz::Check((*table)[k].View() == want, "node directory differs from the line read");
  }
  return 0;
}
