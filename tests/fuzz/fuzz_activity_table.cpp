// LKACTION.CFG: the input (0xFE runs expanded, see fuzz::Expand) is the
// file, held in memory. The table must hold the fgets(50) reads that have a "%", in order,
// split at the first "%", the activity less its last character, both cut at
// 24 characters or a NUL; it ends at an empty pattern or after 100 entries.

#include <cstddef>
#include <cstdint>

#include "door/control_files.h"
#include "fuzz_support.h"
#include "platform/memory_file_system.h"

namespace {

std::string_view Field(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return text.substr(0, 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::Expand(fuzz::Bytes(data, size), 256 << 10);
  platform::MemoryFileSystem files;
  files.Add("LKACTION.CFG", input);

  const auto table = door::LoadActivityTable(files);
  fuzz::Check(table.has_value(), "LKACTION.CFG did not load");
  fuzz::Check(table->count <= door::kActivityCount, "more entries than the table holds");

  std::size_t count = 0;
  fuzz::ForEachPiece(fuzz::TextWithoutCr(input), 50, [&](std::string_view piece) {
    if (count == door::kActivityCount) return false;
    const std::size_t percent = piece.find('%');
    if (percent == std::string::npos) return true;
    const std::string_view pattern = Field(piece.substr(0, percent));
    std::string_view activity = piece.substr(percent + 1);
    if (!activity.empty()) activity.remove_suffix(1);
    activity = Field(activity);
    if (pattern.empty()) return false;
    fuzz::Check(count < table->count, "an entry is missing");
    const door::Activity& entry = table->entries[count];
    fuzz::Check(entry.pattern.View() == pattern, "pattern differs from the line read");
    fuzz::Check(entry.activity.View() == activity, "activity differs from the line read");
    ++count;
    return true;
  });
  fuzz::Check(count == table->count, "the table has entries the file does not give");
  for (std::size_t i = count; i < door::kActivityCount; ++i) {
    fuzz::Check(table->entries[i].pattern.Empty() && table->entries[i].activity.Empty(),
                "an entry past the end is not empty");
  }
  return 0;
}
