#pragma once
// The board's texts, kept in code page 437, as UTF-8 for a shell or a web
// page.

#include <string>
#include <string_view>

namespace who {

// Each byte as its CP437 character in UTF-8; a control byte (below 0x20, and
// 0x7F) becomes a space, so it acts on nothing and the fields keep their
// widths.
std::string Cp437ToUtf8(std::string_view text);

// Whether the text is well-formed UTF-8 of at most three bytes a character,
// as every text made by Cp437ToUtf8 is (for the checks of what --who prints).
bool IsShortUtf8(std::string_view text);

}  // namespace who
