#pragma once
// The value kinds of configuration lines.

#include <cstdint>
#include <string_view>

namespace doorenv {

// Skips everything that is not a decimal digit (signs too, so nothing is
// negative), then reads digits up to the first other character; none give 0.
std::int32_t ParseNumber(std::string_view text);

}  // namespace doorenv
