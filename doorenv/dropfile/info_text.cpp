/*
 * Turns single lines into numbers, names and port values without ever reporting an error: odd
 * input gives 0, a cut text or an out-of-range port. InfoName builds on InfoText, which strips the
 * line end first.
 */
#include "doorenv/dropfile/info_text.h"

#include <cctype>

namespace doorenv {

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

std::string CapitaliseName(std::string_view text) {
  std::string out(WithoutLineEnd(text));
  bool startOfWord = true;
  for (char& c : out) {
    // std::toupper and std::tolower are undefined for negative char values, so bytes above 127 go
    // through unsigned char.
    auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
    startOfWord = c == ' ';
  }
  return out;
}

std::int32_t InfoNumber(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::uint32_t value = 0;  // wraps in 32 bits rather than overflowing
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + std::uint32_t(line[i] - '0');
  }
  // Negating while unsigned keeps -2147483648 from overflowing.
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string InfoText(std::string_view line, std::size_t n) {
  return std::string(WithoutLineEnd(line).substr(0, n));
}

std::string InfoName(std::string_view line, std::size_t n) {
  return CapitaliseName(InfoText(line, n));
}

std::int8_t PortDigit(char c) {
  // Other characters are not refused: a NUL gives -49.
  return static_cast<std::int8_t>(c - '1');
}

}  // namespace doorenv
