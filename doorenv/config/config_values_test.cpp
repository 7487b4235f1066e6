/*
 * Pins the value parsers with tables of texts and expected results, including missing digits,
 * signs, stray letters and numbers too large. Each mismatch prints the text that caused it. For
 * the time fields the unread rest of the view is checked as well, because paging hours depend on a
 * second call starting there.
 */
#include "doorenv/config/config_values.h"

#include <gtest/gtest.h>

namespace doorenv {
namespace {

TEST(ParseNumber, SkipsEverythingBeforeTheDigits) {
  const struct {
    std::string_view text;
    std::int32_t value;
  } cases[] =
      {
          {"3", 3},         {"  45 minutes", 45}, {"-7", 7},
          {"+12", 12},      {"x9y8", 9},          {"", 0},
          {"none", 0},      {"0012", 12},         {"3F8", 3},
          {"19200", 19200}, {"4294967295", -1},  // wraps in 32 bits like the original
      };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

// F8 gives 8 because the F is skipped as a non-digit, while 12345 loses its top digit to the
// 16-bit result and becomes 0x2345.
TEST(ParseHex, StartsAtTheFirstDecimalDigit) {
  const struct {
    std::string_view text;
    std::uint16_t value;
  } cases[] = {
      {"2F8", 0x2F8}, {"3f8", 0x3F8},   {"F8", 0x8},      {"2E8h", 0x2E8}, {"", 0},
      {"xyz", 0},     {"0x2F8", 0x2F8}, {"0X3e8", 0x3E8}, {"0x", 0},       {"12345", 0x2345},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

TEST(ParseYesNo, FirstCharacterAfterBlanksDecides) {
  const struct {
    std::string_view text;
    std::uint8_t value;
  } cases[] = {
      {"1", 1}, {"Yes", 1}, {"y", 1},  {"TRUE", 1}, {"t", 1}, {"GR", 1}, {"g", 1},     {" \tY", 1},
      {"0", 0}, {"No", 0},  {"NG", 0}, {"-1", 0},   {"", 0},  {"  ", 0}, {"FALSE", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseYesNo(c.text), c.value) << c.text;
}

TEST(ParseTimeFields, ReadsUpToThreeSeparatedNumbers) {
  const struct {
    std::string_view text;
    int count;
    std::uint16_t a, b, c;
    std::string_view rest;
  } cases[] = {
      {"8:30 22", 2, 8, 30, 0, " 22"}, {"  1.15.30", 3, 1, 15, 30, ""},
      {"1,2;3:4", 3, 1, 2, 3, "4"},  // a fourth field is left unread
      {"8", 1, 8, 0, 0, ""},           {"08:00-17:00", 2, 8, 0, 0, "-17:00"},
      {"none", 0, 0, 0, 0, "none"},    {"", 0, 0, 0, 0, ""},
      {"12:", 1, 12, 0, 0, ""},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    const TimeFields f = ParseTimeFields(text);
    EXPECT_EQ(f.count, c.count) << c.text;
    EXPECT_EQ(f.numbers[0], c.a) << c.text;
    EXPECT_EQ(f.numbers[1], c.b) << c.text;
    EXPECT_EQ(f.numbers[2], c.c) << c.text;
    // Shows where parsing stopped: 8:30 22 stops at the blank, while 1,2;3:4 also takes the colon
    // after the third number and leaves 4.
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(ParseTimeFields, TwoCallsGiveThePagingStartAndEnd) {
  const struct {
    std::string_view text;
    std::uint16_t start, end;
  } cases[] = {
      {"8:30 22", 510, 1320},
      {"8 17:45", 480, 1065},
      {"08:00\t23:59", 480, 1439},
      {"08:00-17:00", 480, 0},  // the end must be apart from the start
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    // Both calls share the view and must stay in this order. For 08:00-17:00 the first stops at
    // the dash; the second finds neither blank nor digit there, reads no fields and gives 0.
    EXPECT_EQ(MinutesOfDay(ParseTimeFields(text)), c.start) << c.text;
    EXPECT_EQ(MinutesOfDay(ParseTimeFields(text)), c.end) << c.text;
  }
}

}  // namespace
}  // namespace doorenv
