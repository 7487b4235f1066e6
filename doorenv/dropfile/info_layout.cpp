#include "doorenv/dropfile/info_layout.h"

#include "doorenv/dropfile/info_text.h"

namespace doorenv {
namespace {

// The character at a position of a line as a C string holds it: NUL beyond
// its end.
char CharAt(std::string_view line, std::size_t i) {
  return i < line.size() ? line[i] : '\0';
}

void Convert(const LayoutRow& row, DoorContext& door, std::string_view line) {
  switch (row.as) {
    case ReadAs::kNumber:
    case ReadAs::kLongNumber:
      SetFieldNumber(door, row.field, InfoNumber(line));
      break;
    case ReadAs::kWidened:
      SetFieldNumber(door, row.field, static_cast<std::int16_t>(InfoNumber(line)));
      break;
    case ReadAs::kPortNumber:
      // Counted in a wider type: the lowest number a line can give, less one,
      // would overflow an int; the port keeps the low byte either way.
      SetFieldNumber(door, row.field,
                     static_cast<std::int8_t>(static_cast<std::int64_t>(InfoNumber(line)) - 1));
      break;
    case ReadAs::kText:
      SetFieldText(door, row.field, InfoText(line, row.n));
      break;
    case ReadAs::kName:
      SetFieldText(door, row.field, InfoName(line, row.n));
      break;
    case ReadAs::kAppendName:
      if (const std::string word = InfoName(line, row.n); !word.empty()) {
        SetFieldText(door, row.field, FieldText(door, row.field) + " " + word);
      }
      break;
    case ReadAs::kRaw:
      SetFieldText(door, row.field,
                   InfoText(line, row.n));  // a line end would shift the write-back
      break;
    case ReadAs::kPortDigit:
      SetFieldNumber(door, row.field, PortDigit(CharAt(line, row.n)));
      break;
    case ReadAs::kSlot:
    case ReadAs::kSkipped:
    case ReadAs::kSpecial:
      break;
  }
}

}  // namespace

std::size_t BoundOf(const LayoutRow& row) {
  if (row.bound != 0) return row.bound;
  return row.as == ReadAs::kSlot ? kSlotLineBound : kInfoLineBound;
}

bool InfoFileReader::Read(std::string& line, std::size_t bound) {
  if (putBack_) {
    line = std::move(*putBack_);
    putBack_.reset();
    return true;
  }
  return reader_.ReadLine(line, bound);
}

void InfoFileReader::Keep(FixedText<kSavedLineLength>& slot, std::string_view line,
                          std::size_t bound) {
  // A kept line goes back at exit exactly as kept, so it must stay one line
  // ending in a line end: a line too long for the read or the slot is cut
  // (the rest of it passed over), a NUL would end the text early, and the
  // last line of a file may lack its line end. Any of these would run two
  // lines together in the rewritten file and shift every line after them.
  const bool cutByRead = line.back() != '\n' && line.size() + 1 >= bound;
  std::string kept(line.substr(0, std::min(line.find('\0'), line.size())));
  if (kept.empty() || kept.back() != '\n') {
    if (cutByRead && kept.size() == line.size()) {
      kept.back() = '\n';
    } else {
      kept += '\n';
    }
  }
  if (kept.size() > kSavedLineLength) {
    kept.resize(kSavedLineLength - 1);
    kept += '\n';
  }
  if (cutByRead) SkipRestOfLine();
  slot = kept;
}

void InfoFileReader::SkipRestOfLine() {
  std::string rest;
  while (Read(rest) && rest.back() != '\n') {
  }
}

bool InfoFileReader::ReadLayout(std::span<const LayoutRow> layout, DoorContext& door) {
  std::string line;
  for (const LayoutRow& row : layout) {
    if (!Read(line, BoundOf(row))) {
      // A read error is no end of the file: what follows it is unknown, not
      // missing, and the file written back at exit would lose it.
      if (reader_.Failed() || row.presence == Presence::kRequired) return false;
      if (row.presence == Presence::kLast) return true;
      continue;
    }
    Convert(row, door, line);
    if (row.slot != kNoSlot) {
      Keep(door.SavedLines[row.slot], line, BoundOf(row));
    } else if (line.back() != '\n' && line.size() + 1 >= BoundOf(row)) {
      // A line longer than its read is cut: its rest is no line of its own,
      // or every later line would be read one row off.
      SkipRestOfLine();
    }
    if (row.effect && !row.effect(LineRead{door, line, *this})) return false;
  }
  return !reader_.Failed();
}

}  // namespace doorenv
