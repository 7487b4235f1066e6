#include "bbsdata/synchronet/board_texts.h"

#include <gtest/gtest.h>

#include <map>

namespace bbsdata {
namespace {

// A text.dat whose entry i reads "text i", with the given entries replaced
// by raw lines.
std::string TextDat(std::size_t count, const std::map<std::size_t, std::string>& raw) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto it = raw.find(i);
    out += it != raw.end()
               ? it->second
               : "\"text " + std::to_string(i) + "\"\t\t" + std::to_string(i + 1) + " Name\n";
  }
  return out;
}

TEST(SbbsTexts, StockTextsWithoutTheBoardsFiles) {
  const SbbsTexts texts;
  EXPECT_EQ(texts.Get(SbbsText::kActivityMainMenu), "at main menu");
  EXPECT_EQ(texts.Get(SbbsText::kActivityCustom), "performing custom activity");
  EXPECT_EQ(texts.Get(SbbsText::kStatusLogout), "Logging out \1h%s");
  EXPECT_EQ(texts.Get(SbbsText::kNodeMsgFmt),
            "\7\1_\1w\1hNode %2d: \1U%s\1u sent you a message:\r\n\1w\1h\1"
            "4%s\1n\r\n");
}

TEST(SbbsTexts, TextDatReadByPositionAsTheHostReadsIt) {
  const std::size_t mainMenu = static_cast<std::size_t>(SbbsText::kActivityMainMenu);
  const std::string dat = TextDat(
      950, {
               // continued over two lines, escapes as the host undoes them
               {mainMenu,
                "\"\\1hin the \"\\\t\t898 NodeActivityMainMenu\n\t\"\\x41\\x4g\\65\\\\menu\\r\"\n"},
               // a comment line stands for its entry (the built-in text)
               {mainMenu + 1, "# nothing here\n"},
               // no quotes: likewise
               {mainMenu + 2, "reading mail\n"},
           });
  // Entries are counted as the host counts them, a continued one as one.
  const SbbsTexts texts = SbbsTexts::FromFiles(dat, "");
  EXPECT_TRUE(texts.FromTextDat());
  EXPECT_EQ(texts.Get(SbbsText::kActivityMainMenu), "\1hin the A\4gA\\menu\r");
  EXPECT_EQ(texts.Get(SbbsText::kActivityReadingMsgs), "reading messages");
  EXPECT_EQ(texts.Get(SbbsText::kActivityReadingMail), "reading mail");
  EXPECT_EQ(texts.Get(SbbsText::kActivitySendingMail), "text 900");
  EXPECT_EQ(texts.Get(SbbsText::kNodeNotInUse), "text 526");
  // text.dat's entry 535 (NoNeedToSendMsgToSelf), counted from 1 there
  EXPECT_EQ(texts.Get(SbbsText::kNoNeedToSendMsgToSelf), "text 534");
}

TEST(SbbsTexts, TheOwnNodeLineAsStockTextDatAndTextIniHaveIt) {
  EXPECT_EQ(SbbsStripControl(SbbsTexts().Get(SbbsText::kNoNeedToSendMsgToSelf)),
            "There's no need to send a message to yourself.");
  const SbbsTexts texts =
      SbbsTexts::FromFiles("", "NoNeedToSendMsgToSelf = Talk to yourself later.\n");
  EXPECT_EQ(texts.Get(SbbsText::kNoNeedToSendMsgToSelf), "Talk to yourself later.");
}

TEST(SbbsTexts, ShortTextDatAndTextIniOverrides) {
  const SbbsTexts texts =
      SbbsTexts::FromFiles(TextDat(800, {}),
                           "; overrides\nNodeActivityMainMenu = in the lobby\n"
                           "NodeStatusOffline : \"down \\x41\"\nUnknownName=x\n");
  EXPECT_EQ(texts.Get(SbbsText::kStatusLogout), "text 777");
  EXPECT_EQ(texts.Get(SbbsText::kActivityPostingMsg), "posting message");  // past the end
  EXPECT_EQ(texts.Get(SbbsText::kActivityMainMenu), "in the lobby");
  EXPECT_EQ(texts.Get(SbbsText::kStatusOffline), "down A");
}

TEST(SbbsFormat, ConversionsWithoutPrintfSeeingTheBoardsText) {
  struct Case {
    const char* format;
    std::vector<SbbsArgument> arguments;
    const char* want;
  } const cases[] = {
      {"Node %2d: %s", {std::int64_t{3}, std::string("Bob")}, "Node  3: Bob"},
      {"%-5s|%05u|%x", {std::string("ab"), std::int64_t{42}, std::int64_t{255}}, "ab   |00042|ff"},
      {"%.3s%%", {std::string("abcdef")}, "abc%"},
      {"%s and %s", {std::string("one")}, "one and "},  // a conversion without an argument
      {"%n%p%s", {std::string("x")}, "x"},              // others are dropped, never run
      {"%999999999d", {std::int64_t{1}}, nullptr},      // widths are bounded
      {"%ld %hu", {std::int64_t{-7}, std::int64_t{8}}, "-7 8"},
      {"trailing %", {}, "trailing "},
  };
  for (const auto& c : cases) {
    const std::string got = SbbsFormat(c.format, c.arguments);
    if (c.want) {
      EXPECT_EQ(got, c.want) << c.format;
    } else {
      EXPECT_LE(got.size(), 512u) << c.format;
    }
  }
}

TEST(SbbsStripControl, AsTheHostStripsIt) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"\r\n\1_\1w\1hNode 3 is not in use.\r\n", "Node 3 is not in use."},
      {"ab\1<c", "ac"},   // non-destructive backspace takes back a character
      {"ab\1Zcd", "ab"},  // Ctrl-A Z ends the text
      {"x\x7F\x1B[2Jy", "x[2Jy"},
      {std::string("a\0b", 3), "a"},
      {"end\1", "end"},
  };
  for (const auto& c : cases) EXPECT_EQ(SbbsStripControl(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace bbsdata
