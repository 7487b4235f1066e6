/*
 * Turns the text after a keyword into numbers, flags and times without reporting errors: unusable
 * text gives 0 or no fields, and numbers too large wrap to the width of the result.
 * ParseTimeFields consumes what it reads from the caller's view, so a second call carries on
 * behind the first, and MinutesOfDay makes one value of each result.
 */
#include "doorenv/config/config_values.h"

namespace doorenv {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::size_t FirstDigit(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  return i;
}

}  // namespace

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::int32_t ParseNumber(std::string_view text) {
  std::uint32_t value = 0;  // wraps like the 32-bit original instead of overflowing
  for (std::size_t i = FirstDigit(text); i < text.size() && IsDigit(text[i]); ++i)
    value = value * 10 + std::uint32_t(text[i] - '0');
  return static_cast<std::int32_t>(value);
}

std::uint16_t ParseHex(std::string_view text) {
  std::size_t i = FirstDigit(text);
  // The length check comes first so that text[i + 2] exists. A 0x without a hex digit behind it is
  // no prefix: the 0 is read and the x ends the number.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  std::uint16_t value = 0;
  for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
    value = static_cast<std::uint16_t>(value * 16 + HexDigit(text[i]));
  return value;
}

std::uint8_t ParseYesNo(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) return 0;
  switch (text[i]) {
    case '1':
    case 'Y':
    case 'y':
    case 'T':
    case 't':
    case 'G':
    case 'g':
      return 1;
    default:
      return 0;
  }
}

TimeFields ParseTimeFields(std::string_view& text) {
  TimeFields fields;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (fields.count < 3 && !text.empty() && IsDigit(text.front())) {
    std::uint16_t value = 0;
    while (!text.empty() && IsDigit(text.front())) {
      value = static_cast<std::uint16_t>(value * 10 + (text.front() - '0'));
      text.remove_prefix(1);
    }
    fields.numbers[fields.count++] = value;
    // At most one separator goes with each number, so 1::2 gives a single field and leaves :2
    // unread.
    if (!text.empty() && std::string_view(":.,;").find(text.front()) != std::string_view::npos)
      text.remove_prefix(1);
  }
  return fields;
}

std::uint16_t MinutesOfDay(const TimeFields& fields) {
  // Nothing limits the hour, so 25 gives 1500.
  return static_cast<std::uint16_t>(fields.numbers[0] * 60 + fields.numbers[1]);
}

}  // namespace doorenv
