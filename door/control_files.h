#pragma once
// The door's two control files in the current directory: LKNODES.CFG (the
// node directories) and LKACTION.CFG (log patterns and the activity each
// one means).

#include <array>
#include <cstddef>
#include <optional>

#include "platform/file_system.h"
#include "platform/fixed_text.h"

namespace door {

constexpr std::size_t kNodeDirCount = 8;
constexpr std::size_t kActivityCount = 100;

// Both files are read in pieces of at most bound - 1 characters, the line
// feed included; the rest of a longer line is the next piece. An entry is
// its piece without the last character (normally the line feed).
constexpr std::size_t kNodeLineBound = 100;
constexpr std::size_t kActionLineBound = 50;

// Entry k - 1 is the directory of node k, used without a final separator.
using NodeDirTable = std::array<platform::FixedText<kNodeLineBound - 2>, kNodeDirCount>;

constexpr std::size_t kActivityFieldLength = 24;

struct Activity {
  platform::FixedText<kActivityFieldLength> pattern;
  platform::FixedText<kActivityFieldLength> activity;
};

// Entries in file order; the table ends at the first empty pattern.
struct ActivityTable {
  std::array<Activity, kActivityCount> entries{};
  std::size_t count = 0;
};

// Nothing when LKNODES.CFG could not be opened.
std::optional<NodeDirTable> LoadNodeDirTable(
    const platform::FileSystem& files = platform::RealFileSystem());

// Nothing when LKACTION.CFG could not be opened.
std::optional<ActivityTable> LoadActivityTable(
    const platform::FileSystem& files = platform::RealFileSystem());

}  // namespace door
