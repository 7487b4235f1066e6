#pragma once
// Where the who-is-online screen puts things.

#include <cstdint>
#include <string_view>

namespace door {

constexpr int kScreenRows = 25;
constexpr int kShownNodes = 8;

// Colours (PC attribute bytes).
constexpr std::uint8_t kBrightBlue = 0x09;
constexpr std::uint8_t kBrightGreen = 0x0A;
constexpr std::uint8_t kBrightCyan = 0x0B;
constexpr std::uint8_t kBrightRed = 0x0C;
constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr std::uint8_t kBlinkingBrightWhite = 0x8F;

// Row of node k's label and status line.
constexpr int NodeRow(int node) {
  return 8 + node;
}

// The column from which a text is centred on the 80-column screen, never
// left of the first column.
int CentredColumn(std::string_view text);

// Rows outside the screen are not drawn.
constexpr bool OnScreen(int row) {
  return row >= 1 && row <= kScreenRows;
}

// How many node rows the screen shows for a node count: always node 1, at
// most eight.
int ShownNodeCount(std::int16_t nodeCount);

// The prompt takes one digit.
constexpr int kHighestPageTarget = 9;

// Whether a number typed at the prompt names a node that can be paged.
constexpr bool IsPageTarget(int node, std::int16_t nodeCount) {
  return node >= 1 && node <= nodeCount && node <= kHighestPageTarget;
}

}  // namespace door
