/*
 * Makes text fit for a host that acts on pipe codes, by removing the codes, escaping the bars or
 * dropping whatever is left of them.
 */
#include "bbsdata/mystic/pipe_codes.h"

namespace bbsdata {
namespace {

bool IsColourCode(std::string_view code) {
  if (code.size() != 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') {
    return false;
  }
  // "|23" is a colour, "|24" is not.
  return (code[0] - '0') * 10 + (code[1] - '0') < 24;
}

}  // namespace

std::string MysticStripPipes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As the host: a bar in one of the last two places is a character.
    if (text[i] == '|' && i + 2 < text.size()) {
      const std::string_view code = text.substr(i + 1, 2);
      // An unknown code is kept and skipped as a whole, so "||07" stays as it is: its second bar
      // starts no code.
      if (!IsColourCode(code)) out.append(text.substr(i, 3));
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string MysticLiteralText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') {
      out += "|PI";
    } else {
      out += c;
    }
  }
  return out;
}

std::string MysticPlainName(std::string_view name) {
  std::string out;
  for (char c : MysticStripPipes(name)) {
    const auto byte = static_cast<unsigned char>(c);
    // Bars that survived the stripping go here: "||07" ends as "07".
    if (c == '|' || byte < 0x20 || byte == 0x7F) continue;
    out += c;
  }
  return out;
}

}  // namespace bbsdata
