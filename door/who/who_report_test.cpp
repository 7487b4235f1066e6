/*
 * Tests the two CP437 helpers, the splitting of rows, and both forms of the --who output.
 * IsShortUtf8 is tested on its own first, because the random JSON test relies on it to judge the
 * output. Rows are mostly built with CallerStatusLine, so the tests also hold WhoNodes and WhoText
 * to the column layout that function makes.
 */
#include "door/who/who_report.h"

#include <gtest/gtest.h>

#include <random>

#include "bbsdata/wwiv/json_value.h"
#include "door/node_status.h"
#include "door/who/cp437_text.h"

namespace who {
namespace {

TEST(Cp437Text, TranslatesTheUpperHalfAndBlanksControlBytes) {
  // The last row gives its length, since a view made from the bare literal would end at the zero
  // byte. In the row with the escape sequence only the control byte is blanked; the characters
  // after it stay.
  const struct {
    std::string_view bytes;
    std::string_view utf8;
  } cases[] = {
      {"Plain", "Plain"},
      {"\x80\x81\x82", "\xC3\x87\xC3\xBC\xC3\xA9"},              // Çüé
      {"\xB0\xC9\xFE", "\xE2\x96\x91\xE2\x95\x94\xE2\x96\xA0"},  // ░╔■
      {"\xFF", "\xC2\xA0"},
      {"a\x1b[2Jb\x7f", "a [2Jb "},
      {std::string_view("\0\r\n", 3), "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Cp437Text, TellsShortUtf8FromOtherBytes) {
  const struct {
    std::string_view text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\x87\xE2\x96\x91", true},
      {"\x80", false},  // a continuation byte alone
      {"\xC3", false},  // cut short
      {"\xE2\x96", false},
      {"\xC3(", false},             // not continued
      {"\xF0\x9F\x98\x80", false},  // four bytes: never made from CP437
  };
  for (const auto& c : cases) EXPECT_EQ(IsShortUtf8(c.text), c.utf8) << c.text;
  // Covers each possible byte alone, which is enough for longer texts, as each byte is translated
  // by itself.
  for (int b = 0; b < 256; ++b) {
    // Built with a count of 1, so that byte 0 is a text of one character and not an empty one.
    EXPECT_TRUE(IsShortUtf8(Cp437ToUtf8(std::string(1, static_cast<char>(b))))) << b;
  }
}

TEST(WhoNodes, SplitsTheRowIntoNameAndActivity) {
  const std::vector<door::StatedRow> rows = {
      {"online", door::CallerStatusLine("Alice", "Reading mail")},
      {"waiting", std::string(door::kWaitingForCall)},
      {"offline", door::CallerStatusLine({}, "Offline")},
      {"unknown", door::CallerStatusLine({}, {})},
      {"online", door::CallerStatusLine("A name longer than the field", "x")},
  };
  const auto nodes = WhoNodes(rows);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].node, 1);
  EXPECT_EQ(nodes[0].name, "Alice");
  EXPECT_EQ(nodes[0].activity, "Reading mail");
  EXPECT_EQ(nodes[1].name, "");
  // The whole line is the activity here. Its 20 characters would fit inside the 22 columns of the
  // name field, so a plain split would leave the activity empty.
  EXPECT_EQ(nodes[1].activity, door::kWaitingForCall);
  EXPECT_EQ(nodes[2].name, "");
  EXPECT_EQ(nodes[2].activity, "Offline");
  EXPECT_EQ(nodes[3].activity, "");
  EXPECT_EQ(nodes[4].node, 5);
  // These are exactly 22 characters, the width of the name field; the rest of the name is lost.
  EXPECT_EQ(nodes[4].name, "A name longer than the");  // as the screen cuts it
}

TEST(WhoText, NumbersInTheDoorsColumnsThenTheRow) {
  const std::vector<door::StatedRow> rows = {
      {"online", door::CallerStatusLine("Alice", "Reading mail")},
      {"waiting", std::string(door::kWaitingForCall)},
  };
  // The number takes ten columns and the name 22, so the activity starts at offset 32; the waiting
  // text starts at offset 10, where a name would.
  EXPECT_EQ(WhoText(rows),
            "1         Alice                 Reading mail\n"
            "2         Waiting for call ...\n");
}

TEST(IsoTime, CarriesTheOffset) {
  std::tm t{};
  // Counted from 1900, and the month from 0, so 126 and 11 are December 2026.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 25;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(IsoTime(t, 3600), "2026-12-25T09:05:07+01:00");
  // The clock time is the same in all three results: the offset is only appended, not applied. The
  // half hour shows that the minutes carry no sign of their own.
  EXPECT_EQ(IsoTime(t, -(5 * 3600 + 30 * 60)), "2026-12-25T09:05:07-05:30");
  EXPECT_EQ(IsoTime(t, 0), "2026-12-25T09:05:07+00:00");
}

// Any bytes at all in the names, activities and the board's name: the text
// is one JSON object that gives each back as its CP437 translation.
TEST(WhoJson, IsValidForAnyBytes) {
  std::mt19937 random(22);
  // Both ends are included, so empty texts and an empty node list come up as well.
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40), count(0, 12);
  const auto bytes = [&] {
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string board = bytes();
    std::vector<WhoNode> nodes(static_cast<std::size_t>(count(random)));
    int number = 0;
    for (WhoNode& node : nodes) node = {++number, bytes(), bytes(), bytes()};
    const std::string json = WhoJson(board, "2026-12-25T09:05:07+01:00", nodes);

    ASSERT_TRUE(IsShortUtf8(json));
    for (const char c : json) {
      const auto b = static_cast<unsigned char>(c);
      // WhoJson itself puts line feeds between the objects and at the end, so that one control
      // byte is allowed.
      ASSERT_TRUE(b >= 0x20 || b == '\n') << "control byte " << int{b};
      ASSERT_NE(b, 0x7F);
      ASSERT_TRUE(c != '<' && c != '>' && c != '&');
    }
    const auto parsed = bbsdata::JsonValue::Parse(json);
    ASSERT_TRUE(parsed) << json;
    // Compared with the translation and not the raw bytes, as control bytes have become spaces for
    // good.
    ASSERT_EQ(parsed->Member("board")->String(), Cp437ToUtf8(board));
    const auto* list = parsed->Member("nodes");
    ASSERT_TRUE(list);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(list->Size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const auto* node = list->At(i);
      EXPECT_EQ(node->Member("node")->Number(), nodes[i].node);
      EXPECT_EQ(node->Member("status")->String(), Cp437ToUtf8(nodes[i].state));
      EXPECT_EQ(node->Member("name")->String(), Cp437ToUtf8(nodes[i].name));
      EXPECT_EQ(node->Member("activity")->String(), Cp437ToUtf8(nodes[i].activity));
    }
  }
}

}  // namespace
}  // namespace who
