/*
 * Runs DORINFO texts through ReadDorinfo, first one realistic file with every field checked, then
 * the same file with a single line replaced for each edge case. Every case starts from a fresh
 * record, so a result depends on its own text alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

using test::CrLf;

// DORINFO1.DEF as RemoteAccess writes it for a remote caller.
const std::string kDorinfoText = CrLf({
    "THE LOOKABOUT BBS",
    "JANE",
    "SYSOP",
    "COM2",
    "19200 BAUD,N,8,1",
    " 0",
    "JOHN",
    "SMITH",
    "SPRINGFIELD, IL",
    "1",
    "100",
    "45",
});

TEST(ReadDorinfo, RealisticFileSetsEveryField) {
  const auto d = test::ReadThrough(ReadDorinfo, kDorinfoText);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InfoFileKind, doorenv::kDorinfo);
  EXPECT_EQ(d->SystemName, "THE LOOKABOUT BBS");  // as written: not a name
  EXPECT_EQ(d->SysopName, "Jane Sysop");
  EXPECT_EQ(d->ComPort, 1);
  EXPECT_EQ(d->SavedLines[0], "19200 BAUD,N,8,1\n");
  EXPECT_EQ(d->ModemBPS, 19200u);
  EXPECT_EQ(d->SavedLines[1], " 0\n");
  EXPECT_EQ(d->UserName, "John Smith");
  // Unlike the DOOR.SYS city, this one is read as a name, so "IL" becomes "Il".
  EXPECT_EQ(d->City, "Springfield, Il");
  EXPECT_EQ(d->ANSI, 1);
  EXPECT_EQ(d->Security, 100);
  EXPECT_EQ(d->TimeLeft, 45);
  for (int slot = 2; slot < kSavedLineSlots; ++slot) EXPECT_TRUE(d->SavedLines[slot].Empty());
}

// The dorinfo fixture with one line replaced.
std::string WithLine(int number, std::string_view text) {
  std::string out;
  int line = 1;
  for (std::size_t start = 0; start < kDorinfoText.size(); ++line) {
    // The text must end in a line feed, as CrLf makes it: if none were found, npos + 1 would wrap
    // to 0 and the loop would start over.
    const std::size_t end = kDorinfoText.find('\n', start) + 1;
    out += line == number ? std::string(text) + "\r\n" : kDorinfoText.substr(start, end - start);
    start = end;
  }
  return out;
}

// The long first name is cut to 17 characters before the surname is appended, giving
// "Bartholomew-johna Smith". The string with a zero byte needs its explicit length of 5, or it
// would end at "JO" before reaching the reader.
TEST(ReadDorinfo, LineEdgeCases) {
  const struct {
    int line;
    std::string text;
    std::function<void(const DoorContext&)> check;
  } cases[] = {
      {4, "COM0",
       [](auto& d) {
         EXPECT_EQ(d.ComPort, -1);
         EXPECT_EQ(d.ModemBPS, 0u);  // local whatever line 5 says
       }},
      {4, "COM1", [](auto& d) { EXPECT_EQ(d.ComPort, 0); }},
      {5, "0 BAUD,N,8,1", [](auto& d) { EXPECT_EQ(d.ModemBPS, 0u); }},
      {5, std::string(120, '9'),
       [](auto& d) { EXPECT_EQ(d.SavedLines[0], std::string(79, '9') + "\n"); }},  // one line kept
      {3, "", [](auto& d) { EXPECT_EQ(d.SysopName, "Jane"); }},
      {8, "", [](auto& d) { EXPECT_EQ(d.UserName, "John"); }},
      {7, "BARTHOLOMEW-JOHNATHAN",
       [](auto& d) { EXPECT_EQ(d.UserName, "Bartholomew-johna Smith"); }},
      {1, std::string(50, 'B'), [](auto& d) { EXPECT_EQ(d.SystemName, std::string(39, 'B')); }},
      {10, "0", [](auto& d) { EXPECT_EQ(d.ANSI, 0); }},
      {10, "2", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {10, "", [](auto& d) { EXPECT_EQ(d.ANSI, 1); }},
      {12, "-5", [](auto& d) { EXPECT_EQ(d.TimeLeft, -5); }},
      {11, "none", [](auto& d) { EXPECT_EQ(d.Security, 0); }},
      {7, std::string("JO\0HN", 5), [](auto& d) { EXPECT_EQ(d.UserName, "Jo Smith"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = test::ReadThrough(ReadDorinfo, WithLine(c.line, c.text));
    ASSERT_TRUE(d);
    c.check(*d);
  }
}

}  // namespace
}  // namespace doorenv
