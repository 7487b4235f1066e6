#pragma once
// The bytes that change how a stretch of a DOS text file reads once its
// carriage returns are dropped: a Ctrl-Z, which ends the text, and a
// carriage return not followed by a line feed, whose removal joins the text
// on either side of it. Both are rare, so a fast pass finds them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace door {

// The offset of the first Ctrl-Z in the bytes, or their size when there is
// none. Appends to `loneCrs`, in order, the offset of each carriage return
// before that point whose next byte is not a line feed; one in the last byte
// counts, as what follows is not known. The bytes are at most 4 GiB.
std::size_t FindSpecialBytes(std::string_view bytes, std::vector<std::uint32_t>& loneCrs);

}  // namespace door
