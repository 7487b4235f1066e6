#pragma once
// DOS text-mode writing.

#include <string>
#include <string_view>

namespace platform {

// The bytes a DOS text-mode write puts on disk: every LF becomes CR LF.
std::string ToTextMode(std::string_view text);

}  // namespace platform
