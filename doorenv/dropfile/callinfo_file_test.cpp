/*
 * Checks the CALLINFO.BBS reader against a sample file held as one string per line. CallinfoWith
 * joins the sample into file text, with chosen lines replaced, and test::ReadThrough runs the
 * reader on it and gives back the filled record. One test checks the whole sample, the other
 * changes a single line at a time.
 */
#include <gtest/gtest.h>

#include <functional>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// CALLINFO.BBS as a Wildcat board writes it.
const std::vector<std::string> kCallinfoLines = {
    "JOHN SMITH",
    "3",
    "SPRINGFIELD, IL",
    "100",
    "45",
    "COLOR",
    "SECRET",
    "17",
    "30",
    "14:05",
    "03/14/96",
    "ABCDEFGH",
    "0",
    "0",
    "1",
    "5",
    "217-555-1234",
    "01/01/96",
    "12",
    "250",
    "N",
    "0",
    "24",
    "Y",
    "Y",
    "N",
    "8N1",
    "0",
    "COM2",
    "0",
    "38400",
};

// Works on a copy, so the sample stays the same for the next case. Line numbers count from 1 as in
// the file and must lie within 1 to 31, since the index is not checked.
std::string CallinfoWith(std::initializer_list<std::pair<int, std::string>> changes) {
  auto lines = kCallinfoLines;
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST(ReadCallinfoBbs, RealisticFileSetsEveryField) {
  ASSERT_EQ(kCallinfoLines.size(), 31u);
  DoorContext door = test::FreshContext();
  // The layout has no row for the node, so the 4 set here must come through the read unchanged.
  door.Node = 4;
  const auto d = test::ReadThrough(ReadCallinfoBbs, CallinfoWith({}), std::move(door));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, kCallinfoBbs);
  EXPECT_EQ(d->UserName, "John Smith");
  EXPECT_EQ(d->City, "Springfield, Il");
  EXPECT_EQ(d->Security, 100);
  EXPECT_EQ(d->TimeLeft, 45);
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->Password, "SECRET");  // as written, never capitalised
  EXPECT_EQ(d->HomePhone, "217-555-1234");
  EXPECT_EQ(d->ScreenLength, 24);
  EXPECT_EQ(d->ComPort, 1);
  EXPECT_EQ(d->ModemBPS, 38400u);
  EXPECT_EQ(d->Node, 4);
  EXPECT_EQ(d->SystemName, "");
  EXPECT_EQ(d->SysopName, "");
  // No row of this layout fills a slot, so they must all stay empty.
  for (const auto& slot : d->SavedLines) EXPECT_TRUE(slot.Empty());
}

TEST(ReadCallinfoBbs, LineEdgeCases) {
  const struct {
    int line;
    std::string text;
    std::function<void(const DoorContext&)> check;
  } cases[] = {
      {6, "MONO", [](auto& d) { EXPECT_EQ(d.ANSI, 0); }},
      {6, "mono", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {6, "", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {29, "COM0",
       [](auto& d) {
         // Digit 0 means no port and gives -1, one less than the digit, as COM1 gives 0.
         EXPECT_EQ(d.ComPort, -1);
         EXPECT_EQ(d.ModemBPS, 38400u);  // taken as written
       }},
      {29, "COM1", [](auto& d) { EXPECT_EQ(d.ComPort, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    const auto d = test::ReadThrough(ReadCallinfoBbs, CallinfoWith({{c.line, c.text}}));
    // Ends the test before the check would use a missing record.
    ASSERT_TRUE(d);
    c.check(*d);
  }
}

}  // namespace
}  // namespace doorenv
