#pragma once
// Conversions of door information file lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace doorenv {

// Lower-cases the text, upper-cases its first character and each one after
// a space, and removes one line end at its end ("JOHN Q SMITH" -> "John Q
// Smith").
std::string CapitaliseName(std::string_view text);

// The line without its line end.
std::string_view WithoutLineEnd(std::string_view line);

// Leading blanks, an optional sign, then decimal digits up to the first other
// character; no digits give 0. Computed in 32 bits.
std::int32_t InfoNumber(std::string_view line);

// "text, first n": the line without its line end, at most n characters.
std::string InfoText(std::string_view line, std::size_t n);

// "name, first n": the same, capitalised.
std::string InfoName(std::string_view line, std::size_t n);

// "port digit": the character's code minus that of '1' (COM1 is port 0,
// COM0 is -1, no port).
std::int8_t PortDigit(char c);

}  // namespace doorenv
