#pragma once
// Letter case as DOS compares names and keywords: ASCII letters only.

#include <string>
#include <string_view>

namespace platform {

// The text in capitals.
std::string UpperCase(std::string_view text);

}  // namespace platform
