/*
 * Runs the configuration reader from single lines up to whole files and checks where each setting
 * ends up: at once in the DoorContext, or held in PendingSettings until ApplyPendingSettings. Most
 * tests go through ReadConfigText, which puts the text into an in-memory file system and returns
 * both halves of the result. The tests about real paths and the current directory use temporary
 * directories instead. The last two call ApplyPendingSettings, which needs a door already filled
 * with the values to be overridden.
 */
#include "doorenv/config/config_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_test_support.h"
#include "doorenv/config/port_settings.h"
#include "platform/environment.h"
#include "platform/memory_file_system.h"

namespace doorenv {
namespace {

using test::CrLf;
using test::TempDir;
using test::WriteFile;

// As in tm_wday, where Sunday is 0.
constexpr int kWednesday = 3;

// The two places where a line's effect can show. A test looks at both to tell a setting that is
// applied at once from one that is held back.
struct ConfigResult {
  DoorContext door;
  PendingSettings pending;
};

// Reads a configuration text as the reader does on the given weekday.
ConfigResult ReadConfigText(std::string_view text, int weekday = kWednesday,
                            DoorContext door = test::KeywordContext()) {
  // The file is stored under the same full path that the door names, so the first open succeeds
  // and the retry with the bare name plays no part.
  platform::MemoryFileSystem files;
  files.Add("C:\\DOORS\\door.cfg", text);
  door.ConfigFileName = "C:\\DOORS\\door.cfg";
  ConfigReaderState state;
  // The weekday is the one part of the start time set here; it decides which of the seven
  // paging-hours keywords takes effect.
  state.startedAt.tm_wday = weekday;
  ReadConfigFile(door, state, files);
  // The door is moved out and the pending settings are copied, so the result stays valid after the
  // state and the file system are gone.
  return {std::move(door), state.pending};
}

TEST(SplitConfigLine, KeywordAndValueByTheLineRules) {
  const struct {
    std::string_view line;
    // No value stands for a line that is skipped, which differs from a keyword with an empty
    // value: LocalMode alone still gives a split.
    std::optional<std::pair<std::string_view, std::string_view>> split;
  } cases[] = {
      {"Node 3\n", {{"NODE", "3"}}},
      {"node 3 ; first node\n", {{"NODE", "3"}}},
      {"  \tSysopName   Jane  Q  Sysop \t\r\n", {{"SYSOPNAME", "Jane  Q  Sysop"}}},
      {"BBSDir C:\\RA;old", {{"BBSDIR", "C:\\RA"}}},
      {"Node=3", {{"NODE=3", ""}}},
      {"LocalMode", {{"LOCALMODE", ""}}},
      {"; a comment", std::nullopt},
      {"   ;indented comment", std::nullopt},
      {"", std::nullopt},
      {" \t \n", std::nullopt},
      {"\rNode 3", std::nullopt},  // everything after a CR is ignored
      {"Node 3\rNode 4", {{"NODE", "3"}}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 v", {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "v"}}},
  };
  for (const auto& c : cases) {
    const auto split = SplitConfigLine(c.line);
    // Stops the test on a mismatch, because the lines below read both optionals and may do so only
    // when the two agree.
    ASSERT_EQ(split.has_value(), c.split.has_value()) << c.line;
    if (!split) continue;
    EXPECT_EQ(split->keyword, c.split->first) << c.line;
    EXPECT_EQ(split->value, c.split->second) << c.line;
  }
}

// A sysop's configuration file as an editor on DOS saves it.
TEST(ReadConfigFile, RealisticFileSetsEveryField) {
  const std::string text = CrLf({
      "; Lookabout - who's online door, node 2",
      "Node                      2",
      "BBSDir                    C:\\RA\\NODE2",
      "DoorDir                   D:\\DOORS\\LKP\\",
      "LogFileName               LKP.LOG",
      "DisableLogging",
      "MondayPagingHours         9:00 17:00",
      "WednesdayPagingHours      8:30 22",
      "MaximumDoorTime           45",
      "SysopName                 Jane Sysop",
      "SystemName                The Lookabout BBS",
      "SwappingDisable",
      "SwappingDir               C:\\TEMP",
      "SwappingNoEMS",
      "LockedBPS                 57600",
      "SerialPort                1",
      "InactivityTimeout         300",
      "PageDuration              20",
      "ChatUserColour            bright white on blue",
      "ChatSysopColour           bright red",
      "FileListTitleColour       yellow",
      "FileListNameColour        bright yellow",
      "FileListSizeColour        magenta",
      "FileListDescriptionColour cyan",
      "FileListOfflineColour     red",
      "Personality               Standard",
      "NoFossil",
      "PortAddress               2F8",
      "PortIRQ                   3",
      "ReceiveBuffer             4096",
      "TransmitBuffer            2048",
      "PagePromptColour          bright green",
      "PopupMenuTitleColour      yellow on blue",
      "PopupMenuBorderColour     white on blue",
      "PopupMenuTextColour       black on white",
      "PopupMenuKeyColour        bright white on red",
      "PopupMenuHighlightColour  grey",
      "PopupMenuHighKeyColour    bright cyan",
      "NoFIFO",
      "FIFOTriggerSize           8",
  });
  const auto [d, pending] = ReadConfigText(text);
  EXPECT_EQ(d.LastError, 0);
  EXPECT_EQ(d.ConfiguredNode, 2);
  EXPECT_EQ(d.BBSDir, "C:\\RA\\NODE2");
  // The final backslash is dropped. The directory is only noted here; changing into it is left to
  // ApplyPendingSettings.
  EXPECT_EQ(pending.doorDir, "D:\\DOORS\\LKP");
  // The DoorDir line also records the directory current at the time of reading, since the later
  // change would lose it.
  EXPECT_EQ(d.StartDir, platform::CurrentDirectory());
  EXPECT_EQ(d.LogFileName, "LKP.LOG");
  EXPECT_EQ(d.DisableLogging, 1);
  // Wednesday's line gives 8 x 60 + 30 = 510, and its end without minutes gives 22 x 60 = 1320.
  // Monday's 9:00 would have been 540.
  EXPECT_EQ(pending.pagingStart, 510);
  EXPECT_EQ(pending.pagingEnd, 1320);
  EXPECT_EQ(d.MaximumDoorTime, 45);
  EXPECT_EQ(d.ConfiguredSysopName, "Jane Sysop");
  EXPECT_TRUE(d.ConfiguredSysopNameGiven);
  EXPECT_EQ(d.ConfiguredSystemName, "The Lookabout BBS");
  EXPECT_TRUE(d.ConfiguredSystemNameGiven);
  EXPECT_EQ(d.SysopName, "");  // held back until after the information file
  EXPECT_EQ(d.SystemName, "");
  EXPECT_EQ(d.SwappingDisable, 1);
  EXPECT_EQ(d.SwappingDir, "C:\\TEMP");
  EXPECT_EQ(d.SwappingNoEMS, 1);
  EXPECT_EQ(d.LockedBPS, 57600u);
  EXPECT_EQ(d.SerialPort, 1);
  EXPECT_EQ(pending.inactivityTimeout, 300);
  // The default is still in place, because the 300 from the file waits in the pending settings.
  EXPECT_EQ(d.InactivityTimeout, 200);
  EXPECT_EQ(pending.pageDuration, 20);
  // The low four bits hold the foreground and the next bits the background. White is 7, bright
  // adds 8 and blue is 1, so bright white on blue is 0x1F; a colour without a background, such as
  // bright red, leaves the upper half 0.
  EXPECT_EQ(d.ChatUserColour, 0x1F);
  EXPECT_EQ(d.ChatSysopColour, 0x0C);
  EXPECT_EQ(d.FileListTitleColour, 0x06);
  EXPECT_EQ(d.FileListNameColour, 0x0E);
  EXPECT_EQ(d.FileListSizeColour, 0x05);
  EXPECT_EQ(d.FileListDescriptionColour, 0x03);
  EXPECT_EQ(d.FileListOfflineColour, 0x04);
  EXPECT_EQ(d.Personality, "Standard");
  EXPECT_EQ(d.NoFossil, 1);
  // The port address is written in hexadecimal without a prefix, unlike the IRQ and the buffer
  // sizes, which are decimal.
  EXPECT_EQ(d.PortAddress, 0x2F8);
  EXPECT_EQ(d.PortIRQ, 3);
  EXPECT_EQ(d.ReceiveBuffer, 4096);
  EXPECT_EQ(d.TransmitBuffer, 2048);
  EXPECT_EQ(d.PagePromptColour, 0x0A);
  EXPECT_EQ(d.PopupMenuTitleColour, 0x16);
  EXPECT_EQ(d.PopupMenuBorderColour, 0x17);
  EXPECT_EQ(d.PopupMenuTextColour, 0x70);
  EXPECT_EQ(d.PopupMenuKeyColour, 0x4F);
  // Grey is another word for plain white, 7, here on black.
  EXPECT_EQ(d.PopupMenuHighlightColour, 0x07);
  EXPECT_EQ(d.PopupMenuHighKeyColour, 0x0B);
  EXPECT_EQ(d.NoFIFO, 1);
  EXPECT_EQ(d.FIFOTriggerSize, 8);
  // Neither setting has a line in the text, so both must still hold their defaults.
  EXPECT_EQ(d.LocalMode, 0);
  EXPECT_EQ(d.InfoFileKind, kDorinfo);
}

// Each case is a short text with a check of its own, so one table can cover fields of different
// types. A ConfiguredNode of -1 means that no Node line took effect. InactivityTimeout 40000 would
// be 40000 - 65536 = -25536 in signed 16 bits, and a negative timeout is held as 0.
TEST(ReadConfigFile, LineRulesAndValueKinds) {
  using Check = std::function<void(const DoorContext&, const PendingSettings&)>;
  const struct {
    const char* name;
    std::string text;
    Check check;
  } cases[] = {
      {"keyword in any case with a comment", "node 3 ; first node\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, 3); }},
      {"capital keyword", "NODE 3\n", [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, 3); }},
      {"no blank after the keyword", "Node=3\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, -1); }},
      {"later line wins", "Node 3\nNode 4\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, 4); }},
      {"comment cuts a path", "BBSDir C:\\RA;old\n",
       [](auto& d, auto&) { EXPECT_EQ(d.BBSDir, "C:\\RA"); }},
      {"comment line", "; Node 3\n", [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, -1); }},
      {"unknown keyword", "Colour red\nNode 2\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, 2); }},
      {"flags ignore their value",
       "LocalMode No\nNoFossil 0\nNoFIFO off\nDisableLogging no\nSwappingDisable N\n"
       "SwappingNoEMS false\n",
       [](auto& d, auto&) {
         // The presence of the line sets the flag, so even No, 0 or off after the keyword turns it
         // on.
         EXPECT_EQ(d.LocalMode, 1);
         EXPECT_EQ(d.NoFossil, 1);
         EXPECT_EQ(d.NoFIFO, 1);
         EXPECT_EQ(d.DisableLogging, 1);
         EXPECT_EQ(d.SwappingDisable, 1);
         EXPECT_EQ(d.SwappingNoEMS, 1);
       }},
      {"numbers hold no sign", "Node -5\n", [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredNode, 5); }},
      {"number without digits", "MaximumDoorTime none\n",
       [](auto& d, auto&) { EXPECT_EQ(d.MaximumDoorTime, 0); }},
      {"8-bit fields keep the low byte", "SerialPort 257\nPageDuration 300\n",
       [](auto& d, auto& p) {
         // One byte keeps the remainder of 256: 257 - 256 = 1 and 300 - 256 = 44.
         EXPECT_EQ(d.SerialPort, 1);
         EXPECT_EQ(p.pageDuration, 44);
       }},
      {"inactivity 0 is held as 0", "InactivityTimeout 0\n",
       [](auto&, auto& p) { EXPECT_EQ(p.inactivityTimeout, 0); }},
      {"inactivity negative in 16 bits counts as 0", "InactivityTimeout 40000\n",
       [](auto&, auto& p) { EXPECT_EQ(p.inactivityTimeout, 0); }},
      {"port address with a leading letter", "PortAddress F8\n",
       [](auto& d, auto&) { EXPECT_EQ(d.PortAddress, 0x8); }},
      {"black colour is 0", "ChatUserColour black\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ChatUserColour, 0); }},
      {"names cut to 39", "SysopName " + std::string(50, 'a') + "\n",
       [](auto& d, auto&) { EXPECT_EQ(d.ConfiguredSysopName, std::string(39, 'a')); }},
      {"personality cut to 32", "Personality " + std::string(40, 'P') + "\n",
       [](auto& d, auto&) { EXPECT_EQ(d.Personality, std::string(32, 'P')); }},
      {"a BBSDir too long is passed over", "BBSDir C:\\OK\nBBSDir " + std::string(60, 'd') + "\n",
       [](auto& d, auto&) { EXPECT_EQ(d.BBSDir, "C:\\OK"); }},
      {"a DoorDir too long is passed over", "DoorDir " + std::string(80, 'd') + "\n",
       [](auto& d, auto& p) {
         // A rejected path must leave no half-done state: nothing is held back, and no start
         // directory is recorded either.
         EXPECT_FALSE(p.doorDir.has_value());
         EXPECT_TRUE(d.StartDir.empty());
       }},
      {"a root DoorDir keeps its separator", "DoorDir C:\\\n",
       [](auto&, auto& p) { EXPECT_EQ(p.doorDir, "C:\\"); }},
      {"a lone separator DoorDir stays", "DoorDir \\\n",
       [](auto&, auto& p) { EXPECT_EQ(p.doorDir, "\\"); }},
      {"a Linux DoorDir loses its final slash", "DoorDir /srv/doors/\n",
       [](auto&, auto& p) { EXPECT_EQ(p.doorDir, "/srv/doors"); }},
      {"only today's paging line counts",
       "SundayPagingHours 1 2\nWednesdayPagingHours 8 9\nThursdayPagingHours 3 4\n",
       [](auto&, auto& p) {
         // Wednesday is the default weekday of ReadConfigText, so 8 x 60 and 9 x 60 must come out
         // although another day's line follows.
         EXPECT_EQ(p.pagingStart, 480);
         EXPECT_EQ(p.pagingEnd, 540);
       }},
      {"no paging line for today", "MondayPagingHours 8 9\n",
       [](auto&, auto& p) { EXPECT_FALSE(p.pagingStart.has_value()); }},
      {"custom lines without a custom file", "CustomFileLine UserName\n",
       [](auto& d, auto&) { EXPECT_EQ(d.InfoFileKind, kDorinfo); }},
  };
  for (const auto& c : cases) {
    // The checks are lambdas that report their own position, so the trace is what names the
    // failing case.
    SCOPED_TRACE(c.name);
    const auto result = ReadConfigText(c.text);
    c.check(result.door, result.pending);
  }
}

TEST(ReadConfigFile, EachWeekdayTakesItsOwnPagingLine) {
  // The order follows tm_wday, since the index is used both for the name in the text and for the
  // weekday handed to the reader.
  const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                        "Thursday", "Friday", "Saturday"};
  std::string text;
  for (int day = 0; day < 7; ++day) {
    // Every day gets hours of its own, so a wrong pick shows. Sunday's line reads 1:00 10:30, or
    // 60 and 630 minutes; Saturday's reads 7:00 16:30, or 420 and 990.
    text += std::string(days[day]) + "PagingHours " + std::to_string(day + 1) + ":00 " +
            std::to_string(day + 10) + ":30\r\n";
  }
  for (int day = 0; day < 7; ++day) {
    const auto result = ReadConfigText(text, day);
    EXPECT_EQ(result.pending.pagingStart, (day + 1) * 60) << days[day];
    EXPECT_EQ(result.pending.pagingEnd, (day + 10) * 60 + 30) << days[day];
  }
}

TEST(ReadConfigFile, FifoTriggerLevelsOtherThanTheFourMeanFour) {
  const struct {
    int given, level;
  } cases[] = {{1, 1}, {4, 4}, {8, 8}, {14, 14}, {16, 4}, {0, 4}, {2, 4}};
  for (const auto& c : cases) {
    // The trigger level is checked on the result of ResolveSerialSettings, where a number such as
    // 16 or 2 falls back to 4.
    const auto result = ReadConfigText("FIFOTriggerSize " + std::to_string(c.given) + "\n");
    EXPECT_EQ(ResolveSerialSettings(result.door).fifoTrigger, c.level) << c.given;
  }
}

TEST(ReadConfigFile, LongLineIsReadAs256CharactersThenTheRest) {
  // 256 characters of a SystemName line, then 44 that hold a line of their own.
  std::string first = "SystemName " + std::string(245, 'A');
  // The 6 characters of the setting and 38 spaces make 44. The spaces are trimmed as the end of
  // the value, so they do not disturb the number.
  std::string second = "Node 7" + std::string(38, ' ');
  // Guards the arithmetic the test depends on: 11 characters of keyword and blank plus 245 letters
  // fill the first 256 exactly. One letter more or less would move the cut away from the N of
  // Node.
  ASSERT_EQ(first.size() + second.size(), 300u);
  const auto result = ReadConfigText(first + second + "\n");
  // The value read has 245 letters, of which the name field keeps 39.
  EXPECT_EQ(result.door.ConfiguredSystemName, std::string(39, 'A'));
  EXPECT_EQ(result.door.ConfiguredNode, 7);
}

TEST(ReadConfigFile, KeywordSlotsAreComparedInCapitals) {
  DoorContext door = test::KeywordContext();
  // Slots already filled are kept, so this text replaces the usual one: KNOTEN 4 must match, and
  // Node 5 becomes an unknown keyword that leaves the 4 alone.
  door.ConfigKeywords[kKeyNode] = "Knoten";  // a translated keyword slot
  door.LineKeywords[kLineUserName] = "Name";
  const auto result = ReadConfigText("KNOTEN 4\nNode 5\n", kWednesday, std::move(door));
  EXPECT_EQ(result.door.ConfiguredNode, 4);
  EXPECT_EQ(result.door.ConfigKeywords[kKeyNode], "KNOTEN");
  EXPECT_EQ(result.door.LineKeywords[kLineUserName], "NAME");
}

TEST(ReadConfigFile, PathQualifiedNameIsRetriedInTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "X.CFG", "Node 6\r\n");
  // Declared after the temporary directory and so destroyed before it.
  test::ScopedChdir here(dir.path());
  // The retry cuts after the last backslash, colon or slash, so C:\DOORS\X.CFG, C:X.CFG and
  // /nowhere/X.CFG all come down to X.CFG. For Y.CFG there is no file under either name, which
  // gives error 4 and leaves the node unset.
  const struct {
    std::string name;
    int node;
    int lastError;
  } cases[] = {
      {"C:\\DOORS\\X.CFG", 6, 0},  {"C:X.CFG", 6, 0},
      {"/nowhere/X.CFG", 6, 0},    {"Y.CFG", -1, 4},  // a bare name is not retried
      {"C:\\DOORS\\Y.CFG", -1, 4},
  };
  for (const auto& c : cases) {
    DoorContext door = test::KeywordContext();
    door.ConfigFileName = c.name;
    ConfigReaderState state;
    ReadConfigFile(door, state);
    EXPECT_EQ(door.ConfiguredNode, c.node) << c.name;
    EXPECT_EQ(door.LastError, c.lastError) << c.name;
  }
}

TEST(ReadConfigFile, NoNameMeansDoorCfgInTheCurrentDirectory) {
  platform::MemoryFileSystem files;
  // The reader asks for plain door.cfg, so the test also relies on the in-memory file system
  // treating this name as the same file.
  files.Add(".\\door.cfg", "Node 9\r\n");
  DoorContext door = test::KeywordContext();
  ConfigReaderState state;
  ReadConfigFile(door, state, files);
  EXPECT_EQ(door.ConfiguredNode, 9);
}

TEST(ReadConfigFile, AFileThatDoesNotOpenIsTriedAsTheBareName) {
  // Refused (locked, no permission) counts as not there: the bare name in
  // the current directory is tried, and without one there is no file.
  platform::MemoryFileSystem files;
  // The file is listed but refuses to open, and at this point no X.CFG exists in the current
  // directory, so both tries fail.
  files.Add("C:\\DOORS\\X.CFG", "Node 6\r\n").FailOpen();
  DoorContext door = test::KeywordContext();
  door.ConfigFileName = "C:\\DOORS\\X.CFG";
  ConfigReaderState state;
  ReadConfigFile(door, state, files);
  EXPECT_EQ(door.LastError, 4);
  EXPECT_EQ(door.ConfiguredNode, -1);

  files.Add("X.CFG", "Node 7\r\n");
  // Starts from a fresh record because a successful open does not clear LastError; the 4 from the
  // first run would otherwise still be there.
  door = test::KeywordContext();
  door.ConfigFileName = "C:\\DOORS\\X.CFG";
  ReadConfigFile(door, state, files);
  EXPECT_EQ(door.LastError, 0);
  EXPECT_EQ(door.ConfiguredNode, 7);
}

TEST(ReadConfigFile, DirectoryOrGarbageInPlaceOfTheFile) {
  TempDir dir;
  // The name exists but is a directory, which must count as no file. The retry looks for door.cfg
  // in the directory the tests run in, so the expected error needs that name to be absent there
  // too.
  test::MakeDir(dir / "door.cfg");
  DoorContext door = test::KeywordContext();
  door.ConfigFileName = dir / "door.cfg";
  ConfigReaderState state;
  ReadConfigFile(door, state);
  EXPECT_EQ(door.LastError, 4);

  std::string garbage;
  for (int i = 0; i < 20000; ++i) {
    // 7919 is odd, so the products run through all 256 byte values before they repeat, line ends
    // and NUL included. Ctrl-Z is replaced because it would end the file before the lines that the
    // test looks at.
    const char c = static_cast<char>((i * 7919) % 256);
    garbage += c == '\x1a' ? 'x' : c;
  }
  // A NUL spoils its line's keyword; a Ctrl-Z ends the file.
  garbage += std::string("\nNode 3\n") + '\0' + "Node 8\n\x1aNode 5\n";
  // The line feed in front of Node 3 closes the last garbage line, so the keyword starts a line of
  // its own. The 8 and the 5 must both be missed.
  const auto result = ReadConfigText(garbage);
  EXPECT_EQ(result.door.ConfiguredNode, 3);
}

TEST(ApplyPendingSettings, HeldBackSettingsOverrideTheInformationFile) {
  DoorContext door = test::KeywordContext();
  // These three values play the part of the information file. Only the sysop name gets a
  // configured counterpart, so the system name shows what happens without one.
  door.SysopName = "From The File";
  door.SystemName = "File BBS";
  door.PageDuration = 15;
  door.ConfiguredSysopName = "Jane Sysop";
  door.ConfiguredSysopNameGiven = true;
  PendingSettings pending;
  pending.pagingStart = 510;
  pending.pagingEnd = 1320;
  // Zero is treated differently by the two settings: a timeout of 0 is ignored, while a page
  // duration of 0 is taken over.
  pending.inactivityTimeout = 0;
  pending.pageDuration = 0;
  ApplyPendingSettings(door, pending);
  EXPECT_EQ(door.PagingStart, 510);
  EXPECT_EQ(door.PagingEnd, 1320);
  EXPECT_EQ(door.InactivityTimeout, 200);  // 0 leaves the start-up's value
  EXPECT_EQ(door.SysopName, "Jane Sysop");
  EXPECT_EQ(door.SystemName, "File BBS");  // no SystemName line
  EXPECT_EQ(door.PageDuration, 0);         // 0 included

  // The second call works on the same door, so only the changed timeout can make the difference.
  pending.inactivityTimeout = 90;
  ApplyPendingSettings(door, pending);
  EXPECT_EQ(door.InactivityTimeout, 90);
}

TEST(ApplyPendingSettings, ChangesIntoDoorDirLast) {
  TempDir dir;
  test::MakeDir(dir / "doors");
  test::ScopedChdir here(dir.path());
  // Reading happens inside the temporary directory, which is why StartDir must name it, and the
  // final slash is there to be removed.
  auto result = ReadConfigText("DoorDir " + dir.path() + "/doors/\n");
  DoorContext& door = result.door;
  EXPECT_EQ(door.StartDir, dir.path());
  ApplyPendingSettings(door, result.pending);
  EXPECT_EQ(platform::CurrentDirectory(), dir.path() + "/doors");

  // Holds nothing but the directory, so the call has no other setting to apply. After the failed
  // change the process must stay where the first call put it.
  PendingSettings missing;
  missing.doorDir = dir.path() + "/absent";  // a failure is passed over
  ApplyPendingSettings(door, missing);
  EXPECT_EQ(platform::CurrentDirectory(), dir.path() + "/doors");
}

}  // namespace
}  // namespace doorenv
