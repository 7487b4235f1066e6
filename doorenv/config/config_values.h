#pragma once
// The value kinds of configuration lines.

#include <array>
#include <cstdint>
#include <string_view>

namespace doorenv {

// Spaces and tabs separate keywords, values and times.
bool IsBlank(char c);

// Skips everything that is not a decimal digit (signs too, so nothing is
// negative), then reads digits up to the first other character; none give 0.
std::int32_t ParseNumber(std::string_view text);

// Skips everything that is not a decimal digit, then reads a hexadecimal
// number ("3F8"); a "0x" in front of the digits is taken as a prefix.
std::uint16_t ParseHex(std::string_view text);

// 1 when the first character after spaces and tabs is 1, Y, T or G (either
// case), else 0.
std::uint8_t ParseYesNo(std::string_view text);

// Up to three numbers separated by one of ":.,;" each ("8:30", "1.15.30").
struct TimeFields {
  std::array<std::uint16_t, 3> numbers{};
  int count = 0;
};

// Reads the fields at the start of the text after spaces and tabs and
// advances the text past what was read.
TimeFields ParseTimeFields(std::string_view& text);

// Hours x 60 + minutes of the first two fields; a missing minute field is 0.
std::uint16_t MinutesOfDay(const TimeFields& fields);

}  // namespace doorenv
