#pragma once
// Packed Free Pascal records described as data: each field's place, form
// and width, one table used both to read a record and to write it. A text
// is a Pascal short string: a length byte, then up to `size` characters.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/record_layout.h"

namespace bbsdata {

enum class PascalForm : std::uint8_t {
  kUnsigned,  // little-endian, `size` bytes (1, 2 or 4)
  kText,      // String[size]: size + 1 bytes
};

template <typename Field>
struct PascalPlace {
  Field field;
  std::size_t offset;
  PascalForm form;
  std::size_t size;
  std::string_view name;  // the field's name in the host's declaration

  constexpr std::size_t Bytes() const { return form == PascalForm::kText ? size + 1 : size; }
};

// Whether a table is sound for a record of `bytes` bytes: every field of the
// enum (up to kCount) once, in order of place, none overlapping another or
// reaching past the record, unsigned fields 1, 2 or 4 bytes wide.
template <typename Field, std::size_t N>
constexpr bool IsPascalLayout(const PascalPlace<Field> (&layout)[N], std::size_t bytes) {
  if (N != static_cast<std::size_t>(Field::kCount)) return false;
  std::size_t end = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const auto& place = layout[i];
    if (static_cast<std::size_t>(place.field) != i) return false;
    if (place.offset < end || place.offset + place.Bytes() > bytes) return false;
    if (place.form == PascalForm::kUnsigned && place.size != 1 && place.size != 2 &&
        place.size != 4) {
      return false;
    }
    if (place.form == PascalForm::kText && (place.size == 0 || place.size > 255)) return false;
    end = place.offset + place.Bytes();
  }
  return true;
}

// The values of a record laid out by a table of PascalPlace<Field>: numbers
// for the unsigned fields, texts for the text fields.
template <typename Field>
class PascalRecord {
 public:
  static constexpr std::size_t kFields = static_cast<std::size_t>(Field::kCount);

  std::uint32_t Number(Field field) const { return numbers_[Index(field)]; }
  const std::string& Text(Field field) const { return texts_[Index(field)]; }
  void SetNumber(Field field, std::uint32_t value) { numbers_[Index(field)] = value; }
  void SetText(Field field, std::string_view text) { texts_[Index(field)] = std::string(text); }

  // The record from its bytes (at least the table's last byte). A length
  // byte beyond its field's size is taken as the size, as a reader of the
  // host's own record could get no more characters.
  template <std::size_t N>
  static PascalRecord Decode(std::string_view bytes, const PascalPlace<Field> (&layout)[N]) {
    PascalRecord record;
    for (const auto& place : layout) {
      if (place.form == PascalForm::kText) {
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::uint8_t>(bytes[place.offset]), place.size);
        record.texts_[Index(place.field)] = std::string(bytes.substr(place.offset + 1, length));
        continue;
      }
      record.numbers_[Index(place.field)] = ReadLittleEndian(bytes, place.offset, place.size);
    }
    return record;
  }

  // Writes the fields over their places in `bytes`, every other byte left as
  // it was; a text is cut to its field, the bytes behind it are zeros.
  template <std::size_t N>
  void EncodeInto(std::string& bytes, const PascalPlace<Field> (&layout)[N]) const {
    for (const auto& place : layout) {
      if (place.form == PascalForm::kText) {
        const std::string_view text =
            std::string_view(texts_[Index(place.field)]).substr(0, place.size);
        bytes[place.offset] = static_cast<char>(text.size());
        bytes.replace(place.offset + 1, place.size, std::string(place.size, '\0'));
        bytes.replace(place.offset + 1, text.size(), text);
        continue;
      }
      WriteLittleEndian(bytes, place.offset, place.size, numbers_[Index(place.field)]);
    }
  }

  friend bool operator==(const PascalRecord&, const PascalRecord&) = default;

 private:
  static constexpr std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
  std::array<std::uint32_t, kFields> numbers_{};
  std::array<std::string, kFields> texts_{};
};

}  // namespace bbsdata
