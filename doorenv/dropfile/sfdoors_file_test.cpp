/*
 * Feeds SFDOORS.DAT texts to the reader and checks the session fields and kept slots that come
 * out. One complete file serves as the base; the tests replace single lines of it or cut it short,
 * so that a failure points to the line concerned. Nothing is written back here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// SFDOORS.DAT as a Spitfire board writes it.
const std::vector<std::string> kSfdoorsLines = {
    "17",
    "JOHN SMITH",
    "SECRET",
    "JOHN",
    "38400",
    "2",
    "45",
    "600",
    "C:\\SF\\",
    "TRUE",
    "100",
    "5",
    "12",
    "0",
    "845",
    "0",
    "FALSE",
    "0",
    "0",
    "0",
    "TRUE",
    "3",
    "4",
    "2",
    "0",
    "0",
    "0",
    "250",
    "300",
    "1200",
    "217-555-1234",
    "SPRINGFIELD, IL",
    "0",
};

// Numbers count from 1 as in the layout. The base list is copied, so the changes of one case don't
// reach the next.
std::string SfdoorsWith(std::initializer_list<std::pair<int, std::string>> changes) {
  auto lines = kSfdoorsLines;
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST(ReadSfdoorsDat, RealisticFileSetsEveryField) {
  // The optional last line must be there, or the check of slot 15 below would fail.
  ASSERT_EQ(kSfdoorsLines.size(), 33u);
  DoorContext door = test::FreshContext();
  door.Node = 1;
  const auto d = test::ReadThrough(ReadSfdoorsDat, SfdoorsWith({}), std::move(door));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, kSfdoorsDat);
  EXPECT_EQ(d->UserNumber, 17);
  EXPECT_EQ(d->UserName, "John Smith");
  EXPECT_EQ(d->Password, "SECRET");  // as written, never capitalised
  // A slot keeps the line end as a bare LF, ready to be written out again.
  EXPECT_EQ(d->SavedLines[0], "JOHN\n");
  EXPECT_EQ(d->ModemBPS, 38400u);
  // The file counts ports from 1 and the session from 0.
  EXPECT_EQ(d->ComPort, 1);
  EXPECT_EQ(d->TimeLeft, 45);
  EXPECT_EQ(d->SavedLines[13], "600\n");
  EXPECT_EQ(d->SavedLines[14], "C:\\SF\\\n");
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->Security, 100);
  EXPECT_EQ(d->Uploads, 5u);
  EXPECT_EQ(d->Downloads, 12u);
  EXPECT_EQ(d->SavedLines[1], "0\n");
  EXPECT_EQ(d->SavedLines[2], "845\n");
  EXPECT_EQ(d->LogonTime, "14:05");
  EXPECT_EQ(d->SavedLines[3], "0\n");
  EXPECT_EQ(d->SysopNext, 0);
  for (int slot : {4, 5, 6, 10, 11, 12, 15}) EXPECT_EQ(d->SavedLines[slot], "0\n") << slot;
  EXPECT_EQ(d->ErrorCorrecting, 1);
  EXPECT_EQ(d->MessageArea, 3);
  EXPECT_EQ(d->FileArea, 4);
  EXPECT_EQ(d->Node, 2);  // replaces the node settled before
  EXPECT_EQ(d->TodayKBytes, 250u);
  EXPECT_EQ(d->UploadKBytes, 300u);
  EXPECT_EQ(d->DownloadKBytes, 1200u);
  EXPECT_EQ(d->HomePhone, "217-555-1234");
  EXPECT_EQ(d->City, "Springfield, Il");
  // No row of this layout sets these two, so they stay empty.
  EXPECT_EQ(d->SystemName, "");
  EXPECT_EQ(d->SysopName, "");
}

// Each case changes one line of the good file, and the read must still succeed: odd values are
// cut, wrapped or taken as false, not refused.
TEST(ReadSfdoorsDat, LineEdgeCases) {
  const struct {
    int line;
    std::string text;
    std::function<void(const DoorContext&)> check;
  } cases[] = {
      {15, "605", [](auto& d) { EXPECT_EQ(d.LogonTime, "10:05"); }},
      {15, "0", [](auto& d) { EXPECT_EQ(d.LogonTime, "00:00"); }},
      {15, "6000", [](auto& d) { EXPECT_EQ(d.LogonTime, "100:0"); }},  // cut to 5
      {15, std::string(100, '1'), [](auto& d) { EXPECT_EQ(d.SavedLines[2].Size(), 80u); }},
      {10, "true", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {10, "FALSE", [](auto& d) { EXPECT_EQ(d.ANSI, 0); }},
      {17, "TRUE", [](auto& d) { EXPECT_EQ(d.SysopNext, 1); }},
      {21, "false", [](auto& d) { EXPECT_EQ(d.ErrorCorrecting, 0); }},
      {6, "0",
       [](auto& d) {
         // Port 0 becomes 0 - 1 = -1, the value for no port.
         EXPECT_EQ(d.ComPort, -1);
         EXPECT_EQ(d.ModemBPS, 38400u);  // taken as written
       }},
      {12, "70000", [](auto& d) { EXPECT_EQ(d.Uploads, 4464u); }},          // 16 bits, widened
      {13, "40000", [](auto& d) { EXPECT_EQ(d.Downloads, 0xFFFF9C40u); }},  // sign-extended
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    const auto d = test::ReadThrough(ReadSfdoorsDat, SfdoorsWith({{c.line, c.text}}));
    // Must hold before the check, which dereferences the result.
    ASSERT_TRUE(d);
    c.check(*d);
  }
}

TEST(ReadSfdoorsDat, ThirtyTwoLinesLeaveSlot15Empty) {
  const auto d = test::ReadThrough(ReadSfdoorsDat, test::FirstLines(SfdoorsWith({}), 32));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->SavedLines[15].Empty());
  EXPECT_EQ(d->SavedLines[13], "600\n");
}

}  // namespace
}  // namespace doorenv
