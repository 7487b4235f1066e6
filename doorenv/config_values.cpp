#include "doorenv/config_values.h"

#include <cctype>

namespace doorenv {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  std::uint32_t value = 0;  // wraps like the 32-bit original instead of overflowing
  for (; i < text.size() && IsDigit(text[i]); ++i)
    value = value * 10 + std::uint32_t(text[i] - '0');
  return static_cast<std::int32_t>(value);
}

}  // namespace doorenv
