#include "door/control_files.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

namespace door {
namespace {

// Control files are read while nobody may change them.
std::unique_ptr<platform::ByteSource> OpenControlFile(const platform::FileSystem& files,
                                                      std::string_view name) {
  return files.OpenForReading(name, platform::Share::kDenyWrite);
}

// The read minus its last character: normally the line feed, but a real
// character of a cut line or of a last line without one.
std::string_view DropLastCharacter(std::string_view read) {
  return read.empty() ? read : read.substr(0, read.size() - 1);
}

}  // namespace

std::optional<NodeDirTable> LoadNodeDirTable(const platform::FileSystem& files) {
  auto file = OpenControlFile(files, "LKNODES.CFG");
  if (!file) return std::nullopt;
  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  NodeDirTable table;
  std::string line;
  for (auto& entry : table) {
    if (!reader.ReadLine(line, kNodeLineBound)) break;
    entry = DropLastCharacter(line);
  }
  return table;
}

std::optional<ActivityTable> LoadActivityTable(const platform::FileSystem& files) {
  auto file = OpenControlFile(files, "LKACTION.CFG");
  if (!file) return std::nullopt;
  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  ActivityTable table;
  std::string line;
  while (table.count < kActivityCount && reader.ReadLine(line, kActionLineBound)) {
    const std::size_t percent = line.find('%');
    // Comments and blank lines have no "%": they are not entries.
    if (percent == std::string::npos) continue;
    Activity& entry = table.entries[table.count];
    entry.pattern = std::string_view(line).substr(0, percent);
    entry.activity = DropLastCharacter(std::string_view(line).substr(percent + 1));
    if (entry.pattern.Empty()) {
      entry = {};
      break;
    }
    ++table.count;
  }
  return table;
}

}  // namespace door
