/*
 * Turns a page into its text and publishes it under a new name made of the time, the sending node
 * and a counter k that tells apart pages of the same second.
 */
#include "bbsdata/enigma/bridge_page.h"

#include "bbsdata/host_files.h"
#include "platform/new_file.h"

namespace bbsdata {
namespace {

constexpr int kNames = 1000;

std::string OneField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    // Without the unsigned cast, code page 437 bytes from 0x80 up would be negative where char is
    // signed, and turn into spaces.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return field;
}

}  // namespace

std::string EnigmaPagesPath(std::string_view dir) {
  return Below(dir, kEnigmaPagesDir);
}

std::string FormatEnigmaPage(const EnigmaPage& page) {
  return "LOOKABOUT-PAGE 1\nto\t" + std::to_string(page.to) + "\nfrom\t" +
         std::to_string(page.from) + "\nsender\t" + OneField(page.sender) + "\nmessage\t" +
         OneField(page.message) + "\nend\n";
}

std::optional<std::string> SendEnigmaPage(std::string_view dir, const EnigmaPage& page,
                                          std::int64_t now) {
  const std::string prefix = std::to_string(now) + "-" + std::to_string(page.from) + "-";
  return platform::PublishNewFile(
      EnigmaPagesPath(dir), FormatEnigmaPage(page),
      [&prefix](int k) { return prefix + std::to_string(k) + ".page"; }, kNames);
}

}  // namespace bbsdata
