/*
 * Checks custom information files from two sides. The fixture's tests run the whole configuration
 * reader, mostly over files held in memory, and look at the session it leaves, which covers
 * finding, opening, line order and cutting. The ApplyCustomLine tests skip the files and hand
 * single values straight to a table row, which covers number, time and yes/no handling. Both
 * tables of cases pair an input with a check function, so a new case needs only a new row.
 */
#include "doorenv/config/custom_info_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "doorenv/config/config_reader.h"
#include "doorenv/config/config_test_support.h"
#include "platform/memory_file_system.h"

namespace doorenv {
namespace {

using test::CrLf;

// Each test gets a fresh fixture, so files added by one test are not there for the next.
class CustomFile : public ::testing::Test {
 protected:
  // Reads a configuration whose BBSDir holds the custom file.
  DoorContext Read(const std::string& config, const std::string& custom) {
    // Added before the read starts, because the reader opens the custom file as soon as it meets
    // the CustomFileName line.
    files_.Add("C:\\BBS\\MYBBS.INF", custom);
    return Read(config);
  }
  DoorContext Read(const std::string& config) {
    // BBSDir has to come first: the search uses the directory the session holds when the
    // CustomFileName line is reached.
    files_.Add("C:\\BBS\\door.cfg", "BBSDir C:\\BBS\r\n" + config);
    DoorContext door = test::KeywordContext();
    door.ConfigFileName = "C:\\BBS\\door.cfg";
    ConfigReaderState state;
    ReadConfigFile(door, state, files_);
    // Checked here because state, and the custom file in it, ends with this function.
    EXPECT_FALSE(state.custom.IsOpen());  // closed at the end of the configuration
    return door;
  }
  platform::MemoryFileSystem files_;
  // Members, not locals of Read, so they stay in force for the whole of each test.
  test::ScopedEnv ra_{"RA", std::nullopt}, quick_{"QUICK", std::nullopt}, pcb_{"PCB", std::nullopt},
      bbsVar_{"BBS", std::nullopt};
};

// The two lists below pair up by position: after the file name, the first layout line takes
// "JOHN", the second "SMITH" and so on. Adding or removing an entry in one list shifts each later
// field unless the other list changes too.
TEST_F(CustomFile, RealisticLayoutSetsEveryField) {
  const std::string config = CrLf({
      "CustomFileName MYBBS.INF",      "CustomFileLine UserFirstName",
      "CustomFileLine UserLastName",   "CustomFileLine Alias",
      "CustomFileLine City",           "CustomFileLine Ignore",
      "CustomFileLine ComPort",        "CustomFileLine ModemBPS",
      "CustomFileLine HoursLeft",      "CustomFileLine MinutesLeft",
      "CustomFileLine SecondsLeft",    "CustomFileLine ANSI",
      "CustomFileLine AVATAR",         "CustomFileLine RIP",
      "CustomFileLine PagePausing",    "CustomFileLine ScreenLength",
      "CustomFileLine ScreenClearing", "CustomFileLine Security",
      "CustomFileLine Node",           "CustomFileLine SysopFirstName",
      "CustomFileLine SysopLastName",  "customfileline systemname",
  });
  const std::string custom = CrLf({
      "JOHN",
      "SMITH",
      "JOHNNY",
      "SPRINGFIELD, IL",
      "password here",
      "2",
      "14400",
      "1",
      "0:20",
      "1:30",
      "Yes",
      "no",
      "TRUE",
      "N",
      "25",
      "no",
      "100",
      "4",
      "JANE",
      "SYSOP",
      "The Lookabout BBS",
  });
  const DoorContext d = Read(config, custom);
  EXPECT_EQ(d.InfoFileKind, kCustomFile);
  // The first name is stored, then the last name is appended after a space.
  EXPECT_EQ(d.UserName, "John Smith");
  EXPECT_EQ(d.Alias, "Johnny");
  // Capitalising also lowers the letters inside a word, so "IL" comes out as "Il".
  EXPECT_EQ(d.City, "Springfield, Il");
  EXPECT_EQ(d.Password, "");  // an Ignore line reads into nothing
  // The file says 2, and a ComPort line stores one less.
  EXPECT_EQ(d.ComPort, 1);
  EXPECT_EQ(d.ModemBPS, 14400u);
  // Three lines add up: "1" hour is 60, "0:20" is 0 * 60 + 20, and "1:30" on the seconds line is
  // one minute plus 30 / 60, which is 1. The total is 81.
  EXPECT_EQ(d.TimeLeft, 60 + 20 + 1);
  EXPECT_EQ(d.ANSI, 1);
  EXPECT_EQ(d.AVATAR, 0);
  EXPECT_EQ(d.RIP, 1);
  EXPECT_EQ(d.PagePausing, 0);
  EXPECT_EQ(d.ScreenLength, 25);
  EXPECT_EQ(d.UserAttributes, 4);  // 6 without the clear-screen bit
  EXPECT_EQ(d.Security, 100);
  EXPECT_EQ(d.ConfiguredNode, 4);
  EXPECT_EQ(d.SysopName, "Jane Sysop");
  EXPECT_EQ(d.SystemName, "The Lookabout BBS");
  // No layout line sets this, so it shows the starting value coming through.
  EXPECT_EQ(d.PageDuration, 15);
}

TEST_F(CustomFile, OpeningSetsTheStartingValues) {
  // The custom file is there but empty: it opens, so the starting values are set, and no line
  // changes them.
  const DoorContext d = Read("CustomFileName MYBBS.INF\r\n", "");
  EXPECT_EQ(d.InfoFileKind, kCustomFile);
  EXPECT_EQ(d.UserName, "Unknown User");
  EXPECT_EQ(d.City, "Unknown Location");
  EXPECT_EQ(d.ANSI, 1);
  EXPECT_EQ(d.Security, 1);
  EXPECT_EQ(d.TimeLeft, 0);
  EXPECT_EQ(d.ScreenLength, 23);
  EXPECT_EQ(d.UserAttributes, 6);
  EXPECT_EQ(d.PagePausing, 1);
}

TEST_F(CustomFile, EdgeCases) {
  using Check = std::function<void(const DoorContext&)>;
  // The cases share one fixture, and each run adds both files again under the same names, so a
  // case must bring all the text it needs.
  const struct {
    const char* name;
    std::string config, custom;
    Check check;
  } cases[] = {
      {"lines before the file name do nothing",
       "CustomFileLine UserName\r\nCustomFileName MYBBS.INF\r\nCustomFileLine City\r\n",
       "JOHN SMITH\r\nTOWN\r\n",
       [](auto& d) {
         // The layout line before the file name finds no open file and takes nothing from it, so
         // City gets the file's first line and "TOWN" is left unread.
         EXPECT_EQ(d.UserName, "Unknown User");
         EXPECT_EQ(d.City, "John Smith");
       }},
      {"last name without a first", "CustomFileName MYBBS.INF\r\nCustomFileLine UserLastName\r\n",
       "SMITH\r\n", [](auto& d) { EXPECT_EQ(d.UserName, "Unknown User Smith"); }},
      {"after LocalMode the file is not opened",
       "LocalMode\r\nCustomFileName MYBBS.INF\r\nCustomFileLine UserName\r\n", "JOHN\r\n",
       [](auto& d) {
         // The open is refused before the starting values are set, so both fields keep what the
         // context began with, not "Unknown User".
         EXPECT_EQ(d.InfoFileKind, kDorinfo);
         EXPECT_EQ(d.UserName, "");
       }},
      {"a file that is not there", "CustomFileName NONE.INF\r\nCustomFileLine UserName\r\n", "",
       [](auto& d) { EXPECT_EQ(d.InfoFileKind, kDorinfo); }},
      {"more layout lines than file lines",
       "CustomFileName MYBBS.INF\r\nCustomFileLine UserName\r\nCustomFileLine City\r\n", "JOHN\r\n",
       [](auto& d) { EXPECT_EQ(d.City, "Unknown Location"); }},
      {"a second file name is ignored",
       "CustomFileName MYBBS.INF\r\nCustomFileLine Ignore\r\nCustomFileName MYBBS.INF\r\n"
       "CustomFileLine UserName\r\n",
       "FIRST\r\nSECOND\r\n", [](auto& d) { EXPECT_EQ(d.UserName, "Second"); }},
      {"an unknown line keyword consumes its line",
       "CustomFileName MYBBS.INF\r\nCustomFileLine Shoesize\r\nCustomFileLine UserName\r\n",
       "44\r\nJOHN\r\n", [](auto& d) { EXPECT_EQ(d.UserName, "John"); }},
      {"the rest of a long line is dropped",
       "CustomFileName MYBBS.INF\r\nCustomFileLine SystemName\r\nCustomFileLine Security\r\n",
       std::string(300, 'S') + "\r\n77\r\n",
       [](auto& d) {
         // Two cuts apply: NextLine keeps 254 of the 300 characters, and the field keeps 39 of
         // those.
         EXPECT_EQ(d.SystemName, std::string(39, 'S'));
         // Shows that the other 46 characters were skipped; had they been left, Security would
         // have read them instead of 77.
         EXPECT_EQ(d.Security, 77);
       }},
      {"names are cut to their fields",
       "CustomFileName MYBBS.INF\r\nCustomFileLine UserName\r\nCustomFileLine UserLastName\r\n"
       "CustomFileLine SysopName\r\nCustomFileLine SysopLastName\r\n",
       std::string(40, 'a') + "\r\nB\r\n" + std::string(45, 'c') + "\r\nD\r\n",
       [](auto& d) {
         // The 40 letters are cut to 34, the space takes the 35th and last place, and "B" no
         // longer fits.
         EXPECT_EQ(d.UserName, "A" + std::string(33, 'a') + " ");
         // The same with wider limits: 38 letters, then the space, and no room for "D".
         EXPECT_EQ(d.SysopName, "C" + std::string(37, 'c') + " ");
       }},
  };
  for (const auto& c : cases) {
    // Puts the case's name into a failure message, as the checks sit in shared lambdas.
    SCOPED_TRACE(c.name);
    // The session is a temporary that lives until the check returns, so a check must not keep a
    // reference to it.
    c.check(Read(c.config, c.custom));
  }
}

TEST_F(CustomFile, AFileThatDoesNotOpenIsNotUsed) {
  // The file has the right name and place, and only the open fails, which tells this case apart
  // from a file that is not there.
  files_.Add("C:\\BBS\\MYBBS.INF", "JOHN\r\n").FailOpen();
  // The one-argument Read leaves the file entry added above as it is.
  const DoorContext d = Read("CustomFileName MYBBS.INF\r\nCustomFileLine UserName\r\n");
  EXPECT_EQ(d.InfoFileKind, kDorinfo);
  EXPECT_EQ(d.UserName, "");
}

TEST_F(CustomFile, FoundOnDiskWhateverTheLetterCase) {
  // Two directories, so the file is not in the current one and has to be found through BBSDir.
  test::TempDir bbs, current;
  test::ScopedChdir here(current.path());
  // Lower case on disk against upper case in the configuration, which matters on a host whose file
  // names are case-sensitive.
  test::WriteFile(bbs / "mybbs.inf", "JOHN\r\n");
  test::WriteFile(bbs / "door.cfg", "BBSDir " + bbs.path() + "\r\nCustomFileName MYBBS.INF\r\n" +
                                        "CustomFileLine UserName\r\n");
  DoorContext door = test::KeywordContext();
  door.ConfigFileName = bbs / "door.cfg";
  ConfigReaderState state;
  // Without a file system argument the reader works on the host's own files.
  ReadConfigFile(door, state);
  EXPECT_EQ(door.InfoFileKind, kCustomFile);
  EXPECT_EQ(door.UserName, "John");
}

TEST(ApplyCustomLine, ValueKindsOfTheLineKeywords) {
  using Check = std::function<void(const DoorContext&)>;
  const struct {
    LineKeyword slot;
    std::string line;
    Check check;
  } cases[] = {
      {kLineComPort, "0", [](auto& d) { EXPECT_EQ(d.ComPort, -1); }},
      {kLineComPort, "COM3", [](auto& d) { EXPECT_EQ(d.ComPort, 2); }},
      // 2^31 wraps to the lowest int; made zero-based it keeps the low byte.
      {kLineComPort, "2147483648", [](auto& d) { EXPECT_EQ(d.ComPort, -1); }},
      {kLineFossilPort, "0", [](auto& d) { EXPECT_EQ(d.ComPort, 0); }},
      {kLineModemBPS, "115200", [](auto& d) { EXPECT_EQ(d.ModemBPS, 115200u & 0xFFFF); }},
      {kLineLocalMode, "Y", [](auto& d) { EXPECT_EQ(d.ModemBPS, 0u); }},
      {kLineLocalMode, "N", [](auto& d) { EXPECT_EQ(d.ModemBPS, 9600u); }},
      {kLineHoursLeft, "2:30", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 120); }},
      {kLineMinutesLeft, "45", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 45); }},
      {kLineMinutesLeft, "1:15", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 75); }},
      {kLineMinutesLeft, "1:15:59", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 75); }},
      {kLineSecondsLeft, "659", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 10); }},
      {kLineSecondsLeft, "5:119", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 6); }},
      {kLineSecondsLeft, "1:05:90", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10 + 66); }},
      {kLineSecondsLeft, "none", [](auto& d) { EXPECT_EQ(d.TimeLeft, 10); }},
      {kLineScreenClearing, "Yes", [](auto& d) { EXPECT_EQ(d.UserAttributes, 0x03); }},
      {kLineScreenClearing, "No", [](auto& d) { EXPECT_EQ(d.UserAttributes, 0x01); }},
      {kLineSystemName, "the BBS", [](auto& d) { EXPECT_EQ(d.SystemName, "the BBS"); }},
  };
  for (const auto& c : cases) {
    // The table is indexed by slot, so the failure message can show the keyword's text beside the
    // value.
    SCOPED_TRACE(std::string(LineKeywordTable()[c.slot].text) + " " + c.line);
    DoorContext door;
    // Not 0, so the two LocalMode cases can tell "set to 0" from "left alone".
    door.ModemBPS = 9600;
    // Not 0, so the time cases prove that minutes are added to what is there: "2:30" on an hours
    // line gives 10 + 120, its 30 being passed over.
    door.TimeLeft = 10;
    // A bit other than the clear-screen one, to show that it survives: yes gives 0x03 and no gives
    // 0x01.
    door.UserAttributes = 0x01;
    ApplyCustomLine(door, c.slot, c.line);
    c.check(door);
  }
}

TEST(ApplyCustomLine, YesNoValuesOfTheAnsiLine) {
  for (const char* yes : {"GR", "1", "Yes", "TRUE"}) {
    DoorContext door;
    ApplyCustomLine(door, kLineANSI, yes);
    EXPECT_EQ(door.ANSI, 1) << yes;
  }
  for (const char* no : {"NG", "0", "No", "-1"}) {
    DoorContext door;
    // Starts at 1, so a line that changed nothing would fail the check.
    door.ANSI = 1;
    ApplyCustomLine(door, kLineANSI, no);
    EXPECT_EQ(door.ANSI, 0) << no;
  }
}

}  // namespace
}  // namespace doorenv
