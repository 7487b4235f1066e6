/*
 * Puts a CR before each LF, even after an existing CR: CR LF becomes CR CR LF.
 */
#include "platform/text_writer.h"

namespace platform {

std::string ToTextMode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace platform
