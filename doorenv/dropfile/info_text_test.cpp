/*
 * Pins down the line conversions on literal lines, with the weight on input that is empty,
 * malformed or too long. No file or session is needed, since each function depends on its
 * arguments alone.
 */
#include "doorenv/dropfile/info_text.h"

#include <gtest/gtest.h>

namespace doorenv {
namespace {

TEST(CapitaliseName, WordByWord) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"JOHN Q SMITH", "John Q Smith"},
      {"mcdonald", "Mcdonald"},
      {"jOHN  sMITH\n", "John  Smith"},
      {"o'BRIEN-JONES", "O'brien-jones"},
      {"", ""},
      {"\n", ""},
      {" lead", " Lead"},
      {"A\n\n", "A\n"},  // one line end only
  };
  for (const auto& c : cases) EXPECT_EQ(CapitaliseName(c.in), c.out) << c.in;
}

TEST(InfoNumber, BlanksSignAndDigits) {
  // In "- 5" the blank after the sign ends the number before any digit, giving 0. 4294967296 is 2
  // to the 32nd, which wraps to 0.
  const struct {
    std::string_view in;
    std::int32_t out;
  } cases[] = {{"45\n", 45},     {"  -5", -5}, {"+7", 7},  {"\t12x", 12},
               {"x12", 0},       {"", 0},      {"- 5", 0}, {"19200 BAUD", 19200},
               {"4294967296", 0}};
  for (const auto& c : cases) EXPECT_EQ(InfoNumber(c.in), c.out) << c.in;
}

TEST(InfoText, CutsWithoutTheLineEnd) {
  EXPECT_EQ(InfoText("Springfield\n", 25), "Springfield");
  EXPECT_EQ(InfoText("Springfield\n", 6), "Spring");
  // Only a space starts a new word, and the rest is lower-cased, so "IL" becomes "Il".
  EXPECT_EQ(InfoName("SPRINGFIELD, IL\n", 25), "Springfield, Il");
}

TEST(PortDigit, DigitOneIsPortZero) {
  EXPECT_EQ(PortDigit('1'), 0);
  EXPECT_EQ(PortDigit('4'), 3);
  EXPECT_EQ(PortDigit('0'), -1);
}

}  // namespace
}  // namespace doorenv
