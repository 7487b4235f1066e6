/*
 * Checks the CHAIN.TXT reader against a thirty-line sample. ChainWith turns the sample into file
 * text with chosen lines replaced, test::ReadThrough runs the reader on that text, and the tests
 * compare the resulting record. They cover the whole sample, single changed lines, and an alias
 * too long for its bound.
 */
#include <gtest/gtest.h>

#include <functional>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// CHAIN.TXT as a WWIV board writes it.
const std::vector<std::string> kChainLines = {
    "17",
    "JOHNNY",
    "JOHN SMITH",
    "N0CALL",
    "35",
    "M",
    "0",
    "03/14/96",
    "80",
    "24",
    "100",
    "0",
    "1",
    "1",
    "1",
    "    2700.00",
    "C:\\WWIV\\GFILES\\",
    "C:\\WWIV\\DATA\\",
    "NETLOG.DAT",
    "38400",
    "2",
    "The Lookabout BBS",
    "secret word",
    "0",
    "1",
    "0",
    "0",
    "0",
    "0",
    "8N1",
};

std::string ChainWith(std::initializer_list<std::pair<int, std::string>> changes) {
  auto lines = kChainLines;
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST(ReadChainTxt, RealisticFileSetsEveryField) {
  // The cases address lines by number, so a line lost from the sample would shift their targets.
  ASSERT_EQ(kChainLines.size(), 30u);
  const auto d = test::ReadThrough(ReadChainTxt, ChainWith({}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, kChainTxt);
  EXPECT_EQ(d->UserNumber, 17);
  EXPECT_EQ(d->Alias, "Johnny");
  EXPECT_EQ(d->UserName, "John Smith");
  // Names are recased by word: the digit does not start a new one, so the C after it becomes
  // small.
  EXPECT_EQ(d->CallSign, "N0call");
  // A saved line keeps its end as a single "\n", although the sample text ends its lines with CR
  // LF.
  EXPECT_EQ(d->SavedLines[0], "35\n");
  EXPECT_EQ(d->Sex, "M");
  EXPECT_EQ(d->SavedLines[1], "0\n");
  EXPECT_EQ(d->LastCallDate, "03/14/96");
  EXPECT_EQ(d->ScreenWidth, 80);
  EXPECT_EQ(d->ScreenLength, 24);
  EXPECT_EQ(d->Security, 100);
  EXPECT_EQ(d->CoSysopFlag, 0);
  EXPECT_EQ(d->SysopFlag, 1);
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->TimeLeft, 45);
  EXPECT_EQ(d->SavedLines[3], "C:\\WWIV\\GFILES\\\n");
  EXPECT_EQ(d->SavedLines[4], "C:\\WWIV\\DATA\\\n");
  EXPECT_EQ(d->SavedLines[5], "NETLOG.DAT\n");
  EXPECT_EQ(d->ModemBPS, 38400u);
  EXPECT_EQ(d->ComPort, 1);
  EXPECT_EQ(d->SavedLines[6], "The Lookabout BBS\n");
  EXPECT_EQ(d->Password, "secret word");  // as written, never capitalised
  EXPECT_EQ(d->SavedLines[2], "0\n");
  EXPECT_EQ(d->SavedLines[7], "1\n");
  for (int slot = 8; slot <= 11; ++slot) EXPECT_EQ(d->SavedLines[slot], "0\n") << slot;
  EXPECT_EQ(d->SavedLines[12], "8N1\n");
  EXPECT_EQ(d->SystemName, "");
  EXPECT_EQ(d->SysopName, "");
}

// Each case replaces one line and checks the field it feeds. Seconds round down to whole minutes,
// so 659 gives 10 and 59.99 gives 0. The screen width is kept in one byte, so 300 is stored as 300
// - 256 = 44.
TEST(ReadChainTxt, LineEdgeCases) {
  const struct {
    int line;
    std::string text;
    std::function<void(const DoorContext&)> check;
  } cases[] = {
      {20, "KB", [](auto& d) { EXPECT_EQ(d.ModemBPS, 0u); }},
      {20, "2400", [](auto& d) { EXPECT_EQ(d.ModemBPS, 2400u); }},
      {21, "0",
       [](auto& d) {
         // Port 0 is a session without a port, and the reader stores one less than the number in
         // the file.
         EXPECT_EQ(d.ComPort, -1);
         EXPECT_EQ(d.ModemBPS, 38400u);  // the speed does not follow the port
       }},
      {21, "2", [](auto& d) { EXPECT_EQ(d.ComPort, 1); }},
      {16, "659", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10); }},
      {16, "59.99", [](auto& d) { EXPECT_EQ(d.TimeLeft, 0); }},
      {14, "1", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {14, "0", [](auto& d) { EXPECT_EQ(d.ANSI, 0); }},
      {14, "257", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},  // low 8 bits
      {9, "300", [](auto& d) { EXPECT_EQ(d.ScreenWidth, 44); }},
      {8, "3/4/96", [](auto& d) { EXPECT_EQ(d.LastCallDate, "3/4/96"); }},
      {6, "", [](auto& d) { EXPECT_EQ(d.Sex, ""); }},
      {4, "", [](auto& d) { EXPECT_EQ(d.CallSign, ""); }},
  };
  for (const auto& c : cases) {
    // Names the line and its text in a failure message, since the checks themselves do not say
    // which case ran.
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    const auto d = test::ReadThrough(ReadChainTxt, ChainWith({{c.line, c.text}}));
    ASSERT_TRUE(d);
    c.check(*d);
  }
}

TEST(ReadChainTxt, ALongAliasIsCutWithoutShiftingTheLinesAfterIt) {
  // A 40-character alias: 34 characters fit the bound, the other 6 are
  // passed over, and line 3 is still the caller's name.
  auto lines = kChainLines;
  // The tail uses other letters than the first 34, so one that slipped through would show in the
  // alias.
  lines[1] = std::string(34, 'A') + "BCDEFG";
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  const auto d = test::ReadThrough(ReadChainTxt, text);
  ASSERT_TRUE(d);
  // The alias is read as a name, so the 34 capitals come back as one capital and 33 small letters.
  EXPECT_EQ(d->Alias, "A" + std::string(33, 'a'));
  EXPECT_EQ(d->UserName, "John Smith");
  // The last line still lands in the last slot, so nothing after the cut has moved.
  EXPECT_EQ(d->SavedLines[12], lines[29] + "\n");
}

}  // namespace
}  // namespace doorenv
