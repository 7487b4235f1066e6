// lkp --who --json. Input: NUL-separated pieces, the board's name first,
// then a state and a row for each node. Whatever the bytes, the text must be
// UTF-8 with no control byte but its line ends and no <, > or &, and parse
// as one JSON object giving back each node's name and activity as their
// CP437 translations.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bbsdata/wwiv/json_value.h"
#include "door/who/cp437_text.h"
#include "door/who/who_report.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::Bytes(data, size);
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t end = input.find('\0');
    pieces.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  std::vector<door::StatedRow> rows;
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) rows.push_back({pieces[i], pieces[i + 1]});
  const auto nodes = who::WhoNodes(rows);
  const std::string json = who::WhoJson(pieces[0], "2026-12-25T09:05:07+01:00", nodes);

  fuzz::Check(who::IsShortUtf8(json), "the JSON is not UTF-8");
  for (const char c : json) {
    const auto b = static_cast<unsigned char>(c);
    fuzz::Check((b >= 0x20 || b == '\n') && b != 0x7F, "a control byte in the JSON");
    fuzz::Check(c != '<' && c != '>' && c != '&', "markup characters left unescaped");
  }
  const auto parsed = bbsdata::JsonValue::Parse(json);
  fuzz::Check(parsed.has_value(), "the JSON does not parse");
  fuzz::Check(parsed->Member("board")->String() == who::Cp437ToUtf8(pieces[0]),
              "the board's name did not come back");
  const auto* list = parsed->Member("nodes");
  fuzz::Check(list && list->Size() == nodes.size(), "nodes lost or added");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto* node = list->At(i);
    fuzz::Check(node->Member("node")->Number() == static_cast<double>(i + 1), "node number");
    fuzz::Check(node->Member("status")->String() == who::Cp437ToUtf8(nodes[i].state), "status");
    fuzz::Check(node->Member("name")->String() == who::Cp437ToUtf8(nodes[i].name), "name");
    fuzz::Check(node->Member("activity")->String() == who::Cp437ToUtf8(nodes[i].activity),
                "activity");
  }
  return 0;
}
