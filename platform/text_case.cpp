/*
 * Works byte by byte; the unsigned char cast keeps bytes above 0x7F valid for toupper.
 */
#include "platform/text_case.h"

#include <cctype>

namespace platform {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform
