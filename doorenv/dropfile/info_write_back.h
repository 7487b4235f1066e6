#pragma once
// Writing a text door information file back at exit, by tables: each row
// gives one line, either a kept SavedLines slot (written exactly as kept) or
// a session field with its printf format. Rows that line up with a read
// layout's row are made from it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"
#include "doorenv/dropfile/info_layout.h"
#include "platform/replace_file.h"

namespace doorenv {

// How a field's value is turned into the format's argument.
enum class WriteAs : std::uint8_t {
  kValue,       // as the field holds it
  kCapitals,    // a text in capital letters
  kLow16,       // the low 16 bits, unsigned
  kSigned16,    // the low 16 bits as a signed number
  kPlusOne,     // a port counted from 0, written from 1
  kTimesSixty,  // minutes written as seconds
  kFlag,        // `format` when the field is not 0, else `otherwise`
};

// A line made from the session by code (a choice among several fields).
using LineText = std::string (*)(const DoorContext&);

struct WriteRow {
  int line;  // from 1
  int slot = kNoSlot;
  Field field = Field::kNone;
  const char* format = nullptr;  // printf format, line end included
  WriteAs as = WriteAs::kValue;
  const char* otherwise = nullptr;  // kFlag: the text when the field is 0
  const char* local = nullptr;      // when set, the text for a session without a line
  LineText text = nullptr;
};

// A kept line, from the read row that stored it.
constexpr WriteRow Kept(const LayoutRow& read) {
  return {.line = read.line, .slot = read.slot};
}

// A field, from the read row that took it.
constexpr WriteRow Written(const LayoutRow& read, const char* format,
                           WriteAs as = WriteAs::kValue) {
  return {.line = read.line, .field = read.field, .format = format, .as = as};
}

// The text one row writes; an empty slot writes nothing.
std::string WriteLine(const WriteRow& row, const DoorContext& door);

// The file's new contents by the rows, each line end written as CR LF.
std::string WriteLayout(std::span<const WriteRow> rows, const DoorContext& door);

// The write tables of the formats that are written back.
std::span<const WriteRow> DoorSysWriteTable();       // 52 lines
std::span<const WriteRow> DoorSysShortWriteTable();  // 5 lines
std::span<const WriteRow> SfdoorsDatWriteTable();    // 33 lines, the last only when kept
std::span<const WriteRow> ChainTxtWriteTable();      // 30 lines

// The rows written back for an InfoFileKind; nothing for the kinds that are
// not rewritten (DORINFOn.DEF, CALLINFO.BBS, a custom file, a local session,
// EXITINFO.BBS).
std::optional<std::span<const WriteRow>> WriteTableOfKind(std::uint8_t kind);

// Replaces InfoFilePath with the rows' text for the session's kind. False
// when nothing was written: a kind that is not rewritten, a file that is
// there but cannot be opened for writing, or a failed replacement (the old
// file is then left whole).
bool RewriteInfoFile(const DoorContext& door, const platform::WriteCall& write = {});

}  // namespace doorenv
