#pragma once
// Door information file layouts as tables: each row gives a line's number,
// how it is read, its bound, the SavedLines slot it is kept in, the field it
// sets and, for the formats written back at exit, how the line is written,
// so one list serves the read and the write.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"
#include "platform/text_reader.h"

namespace doorenv {

// The usual read bound: 254 characters and the terminator.
constexpr std::size_t kInfoLineBound = 255;
// A line kept in a SavedLines slot: 79 characters, line end included.
constexpr std::size_t kSlotLineBound = 80;
constexpr int kNoSlot = -1;

enum class ReadAs : std::uint8_t {
  kNumber,      // leading blanks, sign, digits; the field keeps its width's low bits
  kLongNumber,  // the same, all 32 bits (ModemBPS)
  kWidened,     // the number's low 16 bits, sign-extended into a 32-bit field
  kPortNumber,  // the number minus 1 (a port counted from 1) into ComPort
  kText,        // the line without its end, first n characters
  kName,        // the same, capitalised
  kAppendName,  // the same, capitalised and, when not empty, put after one space
  kRaw,         // the first n characters as read, never the line end
  kPortDigit,   // ComPort from the character at position n ('1' gives 0)
  kSlot,        // the line as read into SavedLines slot `slot`
  kSkipped,     // read and dropped
  kSpecial,     // only the row's effect
};

enum class Presence : std::uint8_t {
  kRequired,  // the file must have it
  kOptional,  // when missing its slot stays empty and reading goes on
  kLast,      // when missing reading stops there and succeeds
};

// How a field's value is turned into the write format's argument.
enum class WriteAs : std::uint8_t {
  kValue,       // as the field holds it
  kCapitals,    // a text in capital letters
  kLow16,       // the low 16 bits, unsigned
  kSigned16,    // the low 16 bits as a signed number
  kPlusOne,     // a port counted from 0, written from 1
  kTimesSixty,  // minutes written as seconds
  kFlag,        // `format` when the field is not 0, else `otherwise`
  kKept,        // the row's SavedLines slot, exactly as kept (an empty one writes nothing)
};

// A line made from the session by code (a choice among several fields).
using LineText = std::string (*)(const DoorContext&);

// How a row's line is written back: a kept slot, a field by a printf format
// (the row's own field unless another is named), or a text made by code. The
// default writes nothing: the format is not written back.
struct WriteForm {
  const char* format = nullptr;  // printf format, line end included
  WriteAs as = WriteAs::kValue;
  Field field = Field::kNone;       // when the line is written from another field
  const char* otherwise = nullptr;  // kFlag: the text when the field is 0
  const char* local = nullptr;      // when set, the text for a session without a line
  LineText text = nullptr;
};

// The write form of a line kept in its slot.
constexpr WriteForm kKept{.as = WriteAs::kKept};

class InfoFileReader;

// What a row's effect sees: the line as read and the reader for rows that
// must read on. False when a further required read found the file ended.
struct LineRead {
  DoorContext& door;
  std::string& line;
  InfoFileReader& reader;
};
using LineEffect = bool (*)(const LineRead&);

struct LayoutRow {
  int line;  // line number in the file, from 1
  ReadAs as;
  std::size_t n = 0;  // characters kept, or the character position of a port digit
  Field field = Field::kNone;
  int slot = kNoSlot;
  Presence presence = Presence::kRequired;
  std::size_t bound = 0;        // 0: kSlotLineBound for slots, else kInfoLineBound
  LineEffect effect = nullptr;  // runs after the row's own conversion
  WriteForm write = {};         // at exit
};

// True when the rows number the lines 1, 2, 3 ... in order and each says
// how its line is written back (kept lines from a slot): what a layout of a
// format that is written back is compiled with.
constexpr bool WritesEveryLine(std::span<const LayoutRow> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LayoutRow& row = rows[i];
    if (row.line != static_cast<int>(i) + 1) return false;
    const WriteForm& w = row.write;
    if (w.as == WriteAs::kKept ? row.slot == kNoSlot : !w.format && !w.text) return false;
    if (w.format && w.field == Field::kNone && row.field == Field::kNone) return false;
  }
  return !rows.empty();
}

// The bound a row's line is read with.
std::size_t BoundOf(const LayoutRow& row);

// Reads a door information file in text mode (CR LF is one line end).
class InfoFileReader {
 public:
  explicit InfoFileReader(const platform::ByteSource& file)
      : reader_(file, platform::CarriageReturns::kDropBeforeLineFeed) {}

  // One line as read, line end kept; false when the file has ended.
  bool Read(std::string& line, std::size_t bound = kInfoLineBound);

  // The line is read again by the next Read (a first line looked at to
  // tell a file's form).
  void PutBack(std::string line) { putBack_ = std::move(line); }

  // Drops the rest of a line up to its line end or the end of the file.
  void SkipRestOfLine();

  // Keeps a line read with the bound in a SavedLines slot as one whole line
  // with its line end, passing over the rest of a line cut by the read.
  void Keep(FixedText<kSavedLineLength>& slot, std::string_view line, std::size_t bound);

  // Reads the rows in order; false when a required line is missing or a
  // read failed.
  bool ReadLayout(std::span<const LayoutRow> layout, DoorContext& door);

 private:
  platform::TextReader reader_;
  std::optional<std::string> putBack_;
};

}  // namespace doorenv
