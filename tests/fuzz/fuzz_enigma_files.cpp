// The Lookabout module's status file as the door reads it, and the page
// file it writes. Input: the status file's text. A status read must keep
// its nodes in rising order within the node count, with no control byte
// in any text; a page made from any texts must stay six whole lines.

#include <cstddef>
#include <cstdint>

#include "bbsdata/enigma/bridge_page.h"
#include "bbsdata/enigma/bridge_status.h"
#include "fuzz_support.h"

namespace {

bool Plain(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  if (const auto status = bbsdata::ParseEnigmaStatus(text)) {
    fuzz::Check(status->nodeCount >= 1, "a node count below 1");
    fuzz::Check(Plain(status->boardName), "a control byte in the board's name");
    int last = 0;
    for (const auto& line : status->nodes) {
      fuzz::Check(line.node > last && line.node <= status->nodeCount, "a node out of order");
      fuzz::Check(status->Node(line.node) == &line, "a node not found by its number");
      fuzz::Check(Plain(line.userName) && Plain(line.realName) && Plain(line.location) &&
                      Plain(line.activity),
                  "a control byte in a node's text");
      last = line.node;
    }
  }
  const std::size_t half = text.size() / 2;
  const std::string page = bbsdata::FormatEnigmaPage(
      {3, 2, std::string(text.substr(0, half)), std::string(text.substr(half))});
  std::size_t lines = 0;
  for (const char c : page) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') ++lines;
    fuzz::Check(c == '\n' || c == '\t' || (byte >= 0x20 && byte != 0x7F),
                "a control byte in a page file");
  }
  fuzz::Check(lines == 6 && page.ends_with("\nend\n"), "a page file not of six lines");
  return 0;
}
