/*
 * Checks FindSpecialBytes against offsets worked out by hand and then against a plain loop that
 * looks at one byte at a time. The hand-made rows pin the cases at the block borders, and the
 * generated text mixes them at shifting positions. Both tests compare the returned offset and the
 * list of lone carriage returns.
 */
#include "door/special_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace door {
namespace {

TEST(SpecialBytes, CtrlZAndLoneCarriageReturns) {
  // Offsets 15 to 17 straddle the sixteen-byte blocks compared at once.
  const std::string x16(16, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t ctrlZ;
    std::vector<std::uint32_t> loneCrs;
  } const cases[] = {
      {"nothing", x16 + x16, 32, {}},
      {"CR LF is not lone", x16 + "\r\n" + x16 + "\r\n", 36, {}},
      {"before the block border", std::string(15, 'x') + "\r" + x16, 32, {15}},
      {"on the block border", x16 + "\rx" + x16, 34, {16}},
      {"lone CR then CR LF", x16 + "\r\r\n", 19, {16}},
      {"CR as the last byte", x16 + x16 + "\r", 33, {32}},
      {"CR before a Ctrl-Z", x16 + "a\r\x1a\r", 18, {17}},
      {"Ctrl-Z on the border", std::string(15, 'x') + "\x1a\r" + x16, 15, {}},
      {"Ctrl-Z first", "\x1a\rx", 0, {}},
      {"short", "\rx\r", 3, {0, 2}},
      {"several", x16 + "\ra\rb\r\n" + x16 + "\r\r", 40, {16, 18, 38, 39}},
  };
  for (const auto& c : cases) {
    // A new list for each row, since the function appends to what it is given.
    std::vector<std::uint32_t> lone;
    EXPECT_EQ(FindSpecialBytes(c.bytes, lone), c.ctrlZ) << c.what;
    EXPECT_EQ(lone, c.loneCrs) << c.what;
  }
}

TEST(SpecialBytes, SameAsOneByteAtATime) {
  std::string bytes;
  std::uint32_t state = 5;
  for (int i = 0; i < 4000; ++i) {
    state = state * 1103515245 + 12345;
    const char pick[] = {'\r', '\n', 'a', 'b', '\r', '\n', 'c', '\x1a'};
    // Index 7, the Ctrl-Z, is in reach only when (state >> 8) % 50 is 0; otherwise the draw stops
    // at 6.
    bytes.push_back(pick[(state >> 16) % ((state >> 8) % 50 == 0 ? 8 : 7)]);
  }
  // Each start shifts the text by one byte against the block borders, so a pair split by a border
  // in one pass lies inside a block in another.
  for (std::size_t from = 0; from < 64; ++from) {
    const std::string_view part = std::string_view(bytes).substr(from);
    std::vector<std::uint32_t> lone;
    const std::size_t z = FindSpecialBytes(part, lone);
    std::vector<std::uint32_t> want;
    std::size_t wantZ = part.size();
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '\x1a') {
        wantZ = i;
        break;
      }
      if (part[i] == '\r' && (i + 1 == part.size() || part[i + 1] != '\n')) {
        want.push_back(static_cast<std::uint32_t>(i));
      }
    }
    ASSERT_EQ(z, wantZ) << from;
    ASSERT_EQ(lone, want) << from;
  }
}

}  // namespace
}  // namespace door
