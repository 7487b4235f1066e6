#pragma once
// The EXITINFO.BBS layouts as tables: each row names a record offset, its
// form and the session field it maps to, and the same rows serve the read at
// start and the write at exit. Bytes no row names are carried: the image
// keeps them as read and they go back unchanged.

#include <cstddef>
#include <cstdint>
#include <span>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"

namespace doorenv {

enum class RecordForm : std::uint8_t {
  kString,     // a length byte and up to n characters
  kByte,       // widened with zeros; the low byte goes back
  kCharacter,  // one byte as a one-character text (0: empty)
  kU16,        // widened with zeros; the low 16 bits go back
  kS16,        // widened with its sign
  kU32,
  kStatusLine,  // a byte counting from 1 into a field counting from 0
};

enum class RecordUse : std::uint8_t {
  kBoth,
  kReadOnly,   // taken at start; the record keeps its own value
  kWriteOnly,  // never taken; written at exit
};

struct RecordRow {
  std::uint16_t offset;  // within its block
  RecordForm form;
  Field field;
  std::uint8_t n = 0;  // a string's most characters
  RecordUse use = RecordUse::kBoth;
};

// Rows whose offsets count from a place in the record.
struct RecordBlock {
  std::size_t offset;
  std::span<const RecordRow> rows;
};

struct ExitInfoLayout {
  std::uint8_t kind;           // the InfoFileKind it gives
  std::uint64_t smallestFile;  // file sizes from here to the next layout's
  std::size_t length;          // the image: bytes written back at exit
  std::size_t firstRead;       // the first read; blocks[0] is taken after it
  bool hasList;                // the kind-8 list tail
  std::span<const RecordBlock> blocks;
};

// Files shorter than this hold no record.
constexpr std::uint64_t kSmallestExitInfo = 452;

// The layout a file of the size is read by; nothing below 452 bytes.
const ExitInfoLayout* ExitInfoLayoutForSize(std::uint64_t size);

// The layout of an InfoFileKind; nothing for the text files' kinds.
const ExitInfoLayout* ExitInfoLayoutOfKind(std::uint8_t kind);

// Copies the rows' values from the image into the session (rows that are
// only written are passed over).
void LoadRecordBlock(const RecordBlock& block, std::span<const char> image, DoorContext& door);

// Stores the session's values into the image by the rows (rows that are only
// read are passed over). A string keeps the image's bytes behind its text.
void StoreRecordBlock(const RecordBlock& block, const DoorContext& door, std::span<char> image);

}  // namespace doorenv
