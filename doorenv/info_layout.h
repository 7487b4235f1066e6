#pragma once
// Door information file layouts as tables: each row says how one line is read
// and what it sets.

#include <cstddef>
#include <span>
#include <string_view>

#include "doorenv/door_context.h"
#include "platform/text_reader.h"

namespace doorenv {

// The usual read bound: 254 characters and the terminator.
constexpr std::size_t kInfoLineBound = 255;

using LineEffect = void (*)(DoorContext& door, std::string_view line);

struct InfoLine {
  std::size_t bound;  // the read takes at most bound - 1 characters
  LineEffect effect;
};

// Opens a door information file for reading in text mode.
class InfoFileReader {
 public:
  explicit InfoFileReader(platform::File& file)
      : reader_(file, platform::CarriageReturns::kDropBeforeLineFeed) {}

  // One line as read, line end kept; false when the file has ended.
  bool Read(std::string& line, std::size_t bound = kInfoLineBound) {
    return reader_.ReadLine(line, bound);
  }

  // Reads the rows in order, every line required; false at the first line
  // the file no longer has.
  bool ReadAll(std::span<const InfoLine> layout, DoorContext& door);

 private:
  platform::TextReader reader_;
};

}  // namespace doorenv
