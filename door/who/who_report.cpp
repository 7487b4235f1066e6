/*
 * Turns the board's rows into the output of --who, either as padded lines or as JSON. For JSON,
 * WhoNodes first splits each row into fields and WhoJson then translates and quotes them; WhoText
 * prints the row unsplit. Rows stay in CP437 until they are written out, because there one byte is
 * one column, while in UTF-8 a character may take several.
 */
#include "door/who/who_report.h"

#include <cstdio>
#include <cstdlib>

#include "door/node_status.h"
#include "door/who/cp437_text.h"

namespace who {
namespace {

// The door prints the node number from column 11 and its row from 21.
constexpr std::size_t kNumberField = 10;

std::string TrimRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// A string literal of the text, already UTF-8 without control bytes.
void AppendQuoted(std::string& out, std::string_view text) {
  // Control bytes get no escape here, so the text must have been through Cp437ToUtf8 first. The
  // bytes of a longer UTF-8 character are all 0x80 or above, match no case and are copied
  // unchanged.
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

}  // namespace

std::vector<WhoNode> WhoNodes(std::span<const door::StatedRow> rows) {
  std::vector<WhoNode> nodes;
  int number = 0;
  for (const door::StatedRow& row : rows) {
    WhoNode node{++number, row.state, {}, {}};
    const std::string_view line = row.line;
    // A waiting row has no name field: its text starts at column 0 and would otherwise end up in
    // the name.
    if (row.state == "waiting") {
      node.activity = TrimRight(line);
    } else {
      node.name = TrimRight(line.substr(0, std::min(line.size(), door::kNameField)));
      // substr throws when it starts past the end, so a row shorter than the name field leaves the
      // activity empty.
      if (line.size() > door::kNameField) node.activity = TrimRight(line.substr(door::kNameField));
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::string WhoText(std::span<const door::StatedRow> rows) {
  std::string out;
  int number = 0;
  for (const door::StatedRow& row : rows) {
    std::string line = std::to_string(++number);
    // Node 12 gets eight spaces to fill the ten columns; the size + 1 keeps at least one space
    // after a number of any length.
    line.resize(std::max(line.size() + 1, kNumberField), ' ');
    // Trimmed after the translation, so control bytes at the end, by then spaces, go too.
    out += TrimRight(line + Cp437ToUtf8(row.line)) + "\n";
  }
  return out;
}

std::string WhoJson(std::string_view boardName, std::string_view time,
                    std::span<const WhoNode> nodes) {
  std::string out = "{\"board\": ";
  AppendQuoted(out, Cp437ToUtf8(boardName));
  out += ", \"time\": ";
  AppendQuoted(out, Cp437ToUtf8(time));
  out += ", \"nodes\": [";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const WhoNode& node = nodes[i];
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"node\": " + std::to_string(node.node) + ", \"status\": ";
    AppendQuoted(out, Cp437ToUtf8(node.state));
    out += ", \"name\": ";
    AppendQuoted(out, Cp437ToUtf8(node.name));
    out += ", \"activity\": ";
    AppendQuoted(out, Cp437ToUtf8(node.activity));
    out += "}";
  }
  out += nodes.empty() ? "]}\n" : "\n]}\n";
  return out;
}

std::string IsoTime(const std::tm& local, long offsetSeconds) {
  const char sign = offsetSeconds < 0 ? '-' : '+';
  // The sign is printed on its own, so the division works on the absolute value: -19800 gives 330
  // minutes, printed as -05:30.
  const long minutes = std::labs(offsetSeconds) / 60;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, sign, minutes / 60, minutes % 60);
  return text;
}

}  // namespace who
