#pragma once
// Fixed binary records of other programs' files described as data: each
// field's place and width in a little-endian record, one table used both to
// read a record and to write it back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bbsdata {

// The unsigned little-endian number of `size` bytes (at most 4) at `offset`.
inline std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t offset,
                                      std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
  }
  return value;
}

// Writes the low `size` bytes of the value at `offset`, little-endian.
inline void WriteLittleEndian(std::string& bytes, std::size_t offset, std::size_t size,
                              std::uint32_t value) {
  for (std::size_t i = 0; i < size; ++i) {
    bytes[offset + i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

// One unsigned little-endian field of 1, 2 or 4 bytes.
template <typename Field>
struct FieldPlace {
  Field field;
  std::size_t offset;
  std::size_t size;
  std::string_view name;
};

// The field values of a record laid out by a table of FieldPlace<Field>,
// Field being an enum whose last enumerator is kCount.
template <typename Field>
class LaidOutRecord {
 public:
  static constexpr std::size_t kFields = static_cast<std::size_t>(Field::kCount);

  std::uint32_t operator[](Field field) const { return values_[Index(field)]; }
  void Set(Field field, std::uint32_t value) { values_[Index(field)] = value; }

  template <std::size_t N>
  static LaidOutRecord Decode(std::string_view bytes, const FieldPlace<Field> (&layout)[N]) {
    LaidOutRecord record;
    for (const auto& place : layout) {
      record.values_[Index(place.field)] = ReadLittleEndian(bytes, place.offset, place.size);
    }
    return record;
  }

  // Writes the fields over their places in `bytes`, leaving every other byte
  // as it was.
  template <std::size_t N>
  void EncodeInto(std::string& bytes, const FieldPlace<Field> (&layout)[N]) const {
    for (const auto& place : layout) {
      WriteLittleEndian(bytes, place.offset, place.size, values_[Index(place.field)]);
    }
  }

  friend bool operator==(const LaidOutRecord&, const LaidOutRecord&) = default;

 private:
  static constexpr std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
  std::array<std::uint32_t, kFields> values_{};
};

// The text of a fixed text field: its bytes up to the first NUL.
inline std::string FixedFieldText(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace bbsdata
