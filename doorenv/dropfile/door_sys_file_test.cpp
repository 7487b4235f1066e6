/*
 * Feeds DOOR.SYS texts held in memory through ReadDoorSys and compares the session record that
 * comes out. The standard-form cases start from the 52-line fixture and replace, add or cut lines,
 * so what they expect of untouched fields comes from that fixture; the short form has small texts
 * of its own. ReadThrough gives nothing when the reader returns false, which is why the result is
 * asserted before it is dereferenced. No test changes the shared fixture, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

using test::CrLf;

// The last line gets its CR LF too. Saved slots are still expected to end in "\n" alone, so the
// tests also cover the reader's handling of line ends.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The fixture with some lines replaced (line numbers from 1).
std::string DoorSysWith(std::initializer_list<std::pair<int, std::string>> changes) {
  // A copy, so that the fixture the other tests share stays as it is.
  auto lines = test::kDoorSysLines;
  // The index is not checked: numbers must lie from 1 to 52. If a number is given twice, the later
  // text wins.
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return Joined(lines);
}

TEST(ReadDoorSys, RealisticFullFileSetsEveryField) {
  // The expectations below go by line position, so a line lost from or added to the fixture is
  // reported here first.
  ASSERT_EQ(test::kDoorSysLines.size(), 52u);
  const auto d = test::ReadThrough(ReadDoorSys, Joined(test::kDoorSysLines));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, kDoorSysFull);
  // "COM2:" gives 1, because the record counts ports from 0 and keeps -1 for a local caller.
  EXPECT_EQ(d->ComPort, 1);
  EXPECT_EQ(d->SavedLines[0], "38400\n");
  EXPECT_EQ(d->SavedLines[1], "8\n");
  EXPECT_EQ(d->Node, 3);
  EXPECT_EQ(d->DoorSysLine5Form, 0);
  EXPECT_EQ(d->ModemBPS, 38400u);
  EXPECT_EQ(d->SavedLines[3], "Y\n");
  EXPECT_EQ(d->SavedLines[4], "Y\n");
  EXPECT_EQ(d->SavedLines[5], "Y\n");
  EXPECT_EQ(d->SavedLines[22], "Y\n");
  EXPECT_EQ(d->UserName, "John Smith");
  // The city is read as plain text, so "IL" keeps its capitals, while "JOHN SMITH" above is
  // recased as a name.
  EXPECT_EQ(d->City, "Springfield, IL");
  EXPECT_EQ(d->HomePhone, "217-555-1234");
  EXPECT_EQ(d->DataPhone, "217 555 9876");
  EXPECT_EQ(d->Password, "SECRET");
  EXPECT_EQ(d->Security, 100);
  EXPECT_EQ(d->NumberOfCalls, 42u);
  EXPECT_EQ(d->LastCallDate, "03/14/96");
  EXPECT_EQ(d->TimeLeft, 45);
  EXPECT_EQ(d->RIP, 0);
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->ScreenLength, 24);
  EXPECT_EQ(d->SavedLines[8], "N\n");
  EXPECT_EQ(d->SavedLines[9], "1,2,3\n");
  EXPECT_EQ(d->SavedLines[10], "2\n");
  EXPECT_EQ(d->ExpiryDate, "12/31/99");
  EXPECT_EQ(d->UserNumber, 17);
  EXPECT_EQ(d->SavedLines[6], "Y\n");
  EXPECT_EQ(d->Uploads, 5u);
  EXPECT_EQ(d->Downloads, 12u);
  EXPECT_EQ(d->TodayKBytes, 250u);
  EXPECT_EQ(d->SavedLines[21], "999999\n");
  EXPECT_EQ(d->BirthDate, "05/21/70");
  EXPECT_EQ(d->SavedLines[11], "C:\\RA\\MSGS\n");
  EXPECT_EQ(d->SavedLines[12], "C:\\RA\\FILES\n");
  EXPECT_EQ(d->SysopName, "Jane Sysop");
  EXPECT_EQ(d->Alias, "Johnny");
  EXPECT_EQ(d->EventTime, "02:00");
  EXPECT_EQ(d->ErrorCorrecting, 1);
  // Lines 39 to 41 reuse the slots that lines 32, 35 and 36 filled.
  EXPECT_EQ(d->SavedLines[7], "Y\n");
  EXPECT_EQ(d->SavedLines[13], "Y\n");
  EXPECT_EQ(d->SavedLines[14], "7\n");
  EXPECT_EQ(d->SavedLines[15], "0\n");
  EXPECT_EQ(d->SavedLines[16], "01/01/96\n");
  EXPECT_EQ(d->LogonTime, "14:05");
  EXPECT_EQ(d->LastCallTime, "09:12");
  EXPECT_EQ(d->SavedLines[18], "32768\n");
  EXPECT_EQ(d->SavedLines[19], "0\n");
  EXPECT_EQ(d->UploadKBytes, 300u);
  EXPECT_EQ(d->DownloadKBytes, 1200u);
  EXPECT_EQ(d->UserComment, "Regular caller");
  EXPECT_EQ(d->SavedLines[20], "0\n");
  EXPECT_EQ(d->MessagesPosted, 15);
  // No row of the standard layout uses these slots, so text in one of them would point to a row
  // with a wrong slot number.
  for (int unused : {2, 17, 23, 24}) EXPECT_TRUE(d->SavedLines[unused].Empty()) << unused;
}

TEST(ReadDoorSys, Line5AndThePortDecideTheSpeed) {
  const struct {
    std::string port, line5;
    std::uint32_t bps;
    int form;
  } cases[] = {
      {"COM2:", "Y", 19200, 2},     {"COM2:", "N", 38400, 1}, {"COM2:", "38400", 38400, 0},
      {"COM2:", "57600", 57600, 0}, {"COM2:", "y", 19200, 2}, {"COM2:", "NY", 38400, 1},
      {"COM0:", "Y", 0, 2},         {"COM0:", "N", 0, 1},     {"COM0:", "38400", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port + " " + c.line5);
    const auto d = test::ReadThrough(ReadDoorSys, DoorSysWith({{1, c.port}, {5, c.line5}}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ModemBPS, c.bps);
    EXPECT_EQ(d->DoorSysLine5Form, c.form);
  }
}

// "RIPX" shows that RIP must match the whole line, and "g" that one letter in either case is
// enough for ANSI.
TEST(ReadDoorSys, Line20GivesTheTerminal) {
  const struct {
    std::string mode;
    int rip, ansi;
  } cases[] = {{"RIP", 1, 1}, {"rip", 1, 1},  {"GR", 0, 1}, {"g", 0, 1},
               {"NG", 0, 0},  {"RIPX", 0, 0}, {"", 0, 0}};
  for (const auto& c : cases) {
    const auto d = test::ReadThrough(ReadDoorSys, DoorSysWith({{20, c.mode}}));
    ASSERT_TRUE(d) << c.mode;
    EXPECT_EQ(d->RIP, c.rip) << c.mode;
    EXPECT_EQ(d->ANSI, c.ansi) << c.mode;
  }
}

// The lengths sit at the borders of the layout: 31 is the last line that must be there, 33 stops
// among the optional ones, 35 is one short of the alias that releases three fields, and 51 and 52
// lie either side of a full file.
TEST(ReadDoorSys, ShortAndPartialFilesKeepWhatTheyLack) {
  DoorContext before = test::FreshContext();
  before.Alias = "Old Alias";
  before.BirthDate = "01/01/01";
  before.SysopName = "Old Sysop";
  const struct {
    int lines;
    int kind;
    const char* alias;
  } cases[] = {
      {31, kDoorSysPartial, "Old Alias"}, {33, kDoorSysPartial, "Old Alias"},
      {35, kDoorSysPartial, "Old Alias"}, {36, kDoorSysPartial, "Johnny"},
      {40, kDoorSysPartial, "Johnny"},    {51, kDoorSysPartial, "Johnny"},
      {52, kDoorSysFull, "Johnny"},
  };
  for (const auto& c : cases) {
    // A new record for each case, since ReadThrough takes it by move and a previous case would
    // otherwise leave its values behind.
    DoorContext door = test::FreshContext();
    door.Alias = before.Alias;
    door.BirthDate = before.BirthDate;
    door.SysopName = before.SysopName;
    const auto d = test::ReadThrough(
        ReadDoorSys, test::FirstLines(Joined(test::kDoorSysLines), c.lines), std::move(door));
    ASSERT_TRUE(d) << c.lines;
    EXPECT_EQ(d->InfoFileKind, c.kind) << c.lines;
    EXPECT_EQ(d->Alias, c.alias) << c.lines;
    if (c.lines < 36) {
      EXPECT_EQ(d->BirthDate, "01/01/01");
      EXPECT_EQ(d->SysopName, "Old Sysop");
    }
    if (c.lines == 33) {
      EXPECT_EQ(d->SavedLines[11], "C:\\RA\\MSGS\n");
      EXPECT_TRUE(d->SavedLines[12].Empty());  // an optional line missing
    }
  }
}

TEST(ReadDoorSys, ConferenceListContinuationLinesArePassedOver) {
  auto lines = test::kDoorSysLines;
  lines[22] = "1,2,3,4,5,";
  lines.insert(lines.begin() + 23, {"6,7,8,", "9,10"});
  const auto d = test::ReadThrough(ReadDoorSys, Joined(lines));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->SavedLines[9], "1,2,3,4,5,\n");
  EXPECT_EQ(d->SavedLines[10], "2\n");  // the first line after them without a comma
  EXPECT_EQ(d->ExpiryDate, "12/31/99");
  EXPECT_EQ(d->MessagesPosted, 15);
  EXPECT_EQ(d->InfoFileKind, kDoorSysFull);
}

// 78 characters and the line end just fit the slot; from 79 on, the text is cut to 78 and a line
// end is added. The checks of slot 10 and the expiry date show that the cut-off rest doesn't spill
// into the following lines.
TEST(ReadDoorSys, LongConferenceListKeepsOneLine) {
  const struct {
    std::size_t length;
    std::string slot;
  } cases[] = {
      {78, std::string(78, '7') + "\n"},  // fits with its line end
      {79, std::string(78, '7') + "\n"},
      {200, std::string(78, '7') + "\n"},
  };
  for (const auto& c : cases) {
    const auto d = test::ReadThrough(ReadDoorSys, DoorSysWith({{23, std::string(c.length, '7')}}));
    ASSERT_TRUE(d) << c.length;
    EXPECT_EQ(d->SavedLines[9], c.slot) << c.length;
    EXPECT_EQ(d->SavedLines[10], "2\n") << c.length;
    EXPECT_EQ(d->ExpiryDate, "12/31/99") << c.length;
  }
}

// "none" is shorter than the five characters these rows take, so the line end falls within reach
// and must be dropped. The empty line is the extreme case.
TEST(ReadDoorSys, RawTimesNeverKeepTheLineEnd) {
  const auto d = test::ReadThrough(ReadDoorSys, DoorSysWith({{37, "none"}, {44, ""}}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->EventTime, "none");
  EXPECT_EQ(d->LogonTime, "");
}

TEST(ReadDoorSys, ShortFormFiveLines) {
  const struct {
    std::string text;
    int comPort;
    std::uint32_t bps;
    int ansi;
  } cases[] = {
      {CrLf({"JOHN SMITH", "2", "38400", "45", "G"}), 1, 38400, 1},
      {CrLf({"JOHN SMITH", "0", "38400", "45", "M"}), -1, 0, 0},
      {CrLf({"JOHN SMITH", "1", "2400", "45", "g"}), 0, 2400, 0},
  };
  for (const auto& c : cases) {
    const auto d = test::ReadThrough(ReadDoorSys, c.text);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->InfoFileKind, kDoorSysShort);
    EXPECT_EQ(d->UserName, "John Smith");
    EXPECT_EQ(d->ComPort, c.comPort);
    EXPECT_EQ(d->ModemBPS, c.bps);
    EXPECT_EQ(d->TimeLeft, 45);
    EXPECT_EQ(d->ANSI, c.ansi);
  }
}

// Taken for the short form, the same file would have "COM1" as its caller's name, so the user name
// is the telling check.
TEST(ReadDoorSys, PortWithoutColonIsTheStandardForm) {
  const auto d = test::ReadThrough(ReadDoorSys, DoorSysWith({{1, "COM1"}}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, kDoorSysFull);
  EXPECT_EQ(d->ComPort, 0);
  EXPECT_EQ(d->UserName, "John Smith");
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->ModemBPS, 38400u);
}

TEST(ReadDoorSys, FirstLineDecidesTheForm) {
  const struct {
    std::string first;
    int kind;
  } cases[] = {{"COM1:", kDoorSysPartial},
               {"COM0:", kDoorSysPartial},
               // Written without the colon by many hosts: still the standard form.
               {"COM1", kDoorSysPartial},
               {"COM0", kDoorSysPartial},
               {"COM1x", kDoorSysShort},
               {"COMX", kDoorSysShort},
               {"com1:", kDoorSysShort},
               {"COM10:", kDoorSysShort},
               {"", kDoorSysShort}};
  for (const auto& c : cases) {
    DoorContext door = test::FreshContext();
    // Cut to 31 lines, a standard file can only come out as partial, which leaves one expected
    // kind for each form. The short layout reads just the first five of them.
    const auto d = test::ReadThrough(ReadDoorSys, test::FirstLines(DoorSysWith({{1, c.first}}), 31),
                                     std::move(door));
    ASSERT_TRUE(d) << c.first;
    EXPECT_EQ(d->InfoFileKind, c.kind) << c.first;
  }
}

}  // namespace
}  // namespace doorenv
