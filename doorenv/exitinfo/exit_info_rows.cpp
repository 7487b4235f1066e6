// Moving one EXITINFO.BBS row between the record image and the session.

#include <algorithm>
#include <string>

#include "doorenv/exitinfo/exit_info_layout.h"

namespace doorenv {
namespace {

// Builds the value from the last byte down to the first, so the bytes 00 96 give 0x9600, which is
// 38400. Going through unsigned char keeps a byte above 0x7F from spreading its sign over the
// higher bits.
std::uint32_t Little(std::span<const char> image, std::size_t at, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(image[at + i]);
  }
  return value;
}

// Bits above the given width are dropped: 0x0103 stored in one byte leaves 03.
void PutLittle(std::span<char> image, std::size_t at, std::size_t bytes, std::uint32_t value) {
  for (std::size_t i = 0; i < bytes; ++i) {
    image[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  }
}

// A string counts its length byte too, so n = 35 takes 36 bytes. Both block functions check and
// cut the image by this width, which is why Load and Store index without a check of their own.
std::size_t WidthOf(const RecordRow& row) {
  switch (row.form) {
    case RecordForm::kString:
      return row.n + 1u;
    case RecordForm::kU16:
    case RecordForm::kS16:
      return 2;
    case RecordForm::kU32:
      return 4;
    case RecordForm::kByte:
    case RecordForm::kCharacter:
    case RecordForm::kStatusLine:
      return 1;
  }
  return 1;
}

void Load(const RecordRow& row, std::span<const char> at, DoorContext& door) {
  switch (row.form) {
    case RecordForm::kString: {
      // Read as unsigned, so 0xFF is 255 and fails the test against n; as a signed char it could
      // pass for -1.
      const auto length = static_cast<unsigned char>(at[0]);
      // A length beyond the field's room is no text the record can hold.
      SetFieldText(door, row.field,
                   length > row.n ? std::string_view{} : std::string_view(&at[1], length));
      return;
    }
    case RecordForm::kCharacter:
      SetFieldText(door, row.field, std::string_view(&at[0], 1));
      return;
    case RecordForm::kByte:
    case RecordForm::kU16:
    case RecordForm::kU32:
      SetFieldNumber(door, row.field, static_cast<std::int32_t>(Little(at, 0, WidthOf(row))));
      return;
    case RecordForm::kS16:
      // The sign comes from bit 15: 0x9600 becomes -27136 here, where kU16 would give 38400.
      SetFieldNumber(door, row.field, static_cast<std::int16_t>(Little(at, 0, 2)));
      return;
    case RecordForm::kStatusLine:
      SetFieldNumber(door, row.field, static_cast<unsigned char>(at[0]) - 1);
      return;
  }
}

void Store(const RecordRow& row, const DoorContext& door, std::span<char> at) {
  switch (row.form) {
    case RecordForm::kString: {
      const std::string text = FieldText(door, row.field);
      // Text longer than the row is cut, so fifteen digits in a row of 12 keep their first twelve.
      const std::size_t length = std::min<std::size_t>(text.size(), row.n);
      at[0] = static_cast<char>(length);
      std::copy_n(text.begin(), length, at.begin() + 1);  // the rest keeps the image's bytes
      return;
    }
    case RecordForm::kCharacter: {
      const std::string text = FieldText(door, row.field);
      at[0] = text.empty() ? '\0' : text[0];
      return;
    }
    case RecordForm::kByte:
    case RecordForm::kU16:
    case RecordForm::kS16:
    case RecordForm::kU32:
      PutLittle(at, 0, WidthOf(row), static_cast<std::uint32_t>(FieldNumber(door, row.field)));
      return;
    case RecordForm::kStatusLine:
      at[0] = static_cast<char>(FieldNumber(door, row.field) + 1);
      return;
  }
}

}  // namespace

void LoadRecordBlock(const RecordBlock& block, std::span<const char> image, DoorContext& door) {
  for (const RecordRow& row : block.rows) {
    const std::size_t at = block.offset + row.offset;
    // A row that would reach past the image is skipped whole, never read in part.
    if (row.use == RecordUse::kWriteOnly || at + WidthOf(row) > image.size()) continue;
    Load(row, image.subspan(at, WidthOf(row)), door);
  }
}

void StoreRecordBlock(const RecordBlock& block, const DoorContext& door, std::span<char> image) {
  for (const RecordRow& row : block.rows) {
    const std::size_t at = block.offset + row.offset;
    if (row.use == RecordUse::kReadOnly || at + WidthOf(row) > image.size()) continue;
    Store(row, door, image.subspan(at, WidthOf(row)));
  }
}

}  // namespace doorenv
