/*
 * Puts drop files in a temporary directory, reads them by the format's reader, changes the session
 * and compares the rewritten file byte for byte. The fixture carries the path from Read to
 * Written, and Read also stores it in the context, where RewriteInfoFile looks for it. The later
 * tests make the write fail or kill it part-way and expect the board's text to survive. The last
 * two check the row tables alone, without a file.
 */
#include "doorenv/dropfile/info_write_back.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "doorenv/dropfile/exit_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

using Lines = std::vector<std::string>;

// Ends each line in CR LF, the last one too. That is the form WriteLayout gives, so the same
// helper builds the board's file and the expected one.
std::string Dos(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Numbers count from 1 like the layout rows, so {18, "1800"} changes lines[17]. A number must lie
// within the list, as nothing checks it. The list is taken by value, which leaves the shared
// constants as they are.
Lines With(Lines lines, const std::map<int, std::string>& changes) {
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return lines;
}

// The count must not exceed the number of lines, or the end iterator runs past the list.
Lines First(const Lines& lines, std::size_t count) {
  return Lines(lines.begin(), lines.begin() + count);
}

const Lines& kDoorSys = test::kDoorSysLines;

// Name, port, speed, minutes left and graphics letter.
const Lines kShortLines = {"JOHN SMITH", "2", "38400", "45", "G"};

const Lines kSfdoors = {
    "17",
    "JOHN SMITH",
    "secret",
    "JOHN",
    "38400",
    "2",
    "45",
    "C:\\SF\\GFILES",
    "C:\\SF\\DLOAD",
    "TRUE",
    "100",
    "5",
    "12",
    "4096",
    "840",
    "1440",
    "FALSE",
    "FALSE",
    "FALSE",
    "FALSE",
    "TRUE",
    "3",
    "4",
    "2",
    "60",
    "0",
    "1",
    "250",
    "300",
    "1200",
    "217-555-1234",
    "SPRINGFIELD",
    "C:\\SF\\",
};

const Lines kChain = {
    "17",
    "JOHNNY",
    "JOHN SMITH",
    "N0CALL",
    "25",
    "M",
    "1200",
    "03/14/96",
    "80",
    "24",
    "100",
    "0",
    "0",
    "1",
    "1",
    "    2700.00",
    "C:\\WC\\GFILES",
    "C:\\WC\\DATA",
    "DOOR.LOG",
    "38400",
    "2",
    "WILDCAT BBS",
    "SECRET",
    "840",
    "0",
    "0",
    "C:\\WC\\",
    "0",
    "0",
    "0",
};

// A test must call Read before Written, because Read sets path_. Each test gets its own directory,
// but the cases looped over inside one test share it and overwrite the file of the same name.
class WriteBack : public ::testing::Test {
 protected:
  // Reads the text as the named file by the format's reader, as the
  // start-up does.
  DoorContext Read(const char* name, std::size_t index, const std::string& text) {
    path_ = dir_ / name;
    test::WriteFile(path_, text);
    DoorContext door = test::FreshContext();
    door.InfoFilePath = path_;
    // EXPECT, since the ASSERT macros return without a value and can't be used in a function that
    // returns a context.
    EXPECT_TRUE(ReadInfoFile(index, door)) << name;
    return door;
  }
  std::string Written() const { return test::ReadFile(path_); }
  test::TempDir dir_;
  std::string path_;
};

TEST_F(WriteBack, EachFormatRoundTripsByItsTable) {
  const struct {
    const char* name;
    std::size_t index;
    Lines board;
    std::uint8_t kind;
    Lines expected;  // after the caller used 15 minutes
  } cases[] = {
      {"DOOR.SYS", kDoorSysIndex, kDoorSys, kDoorSysFull,
       With(kDoorSys, {{18, "1800"}, {19, "30"}, {35, "Jane Sysop"}, {36, "JOHNNY"}})},
      {"DOOR.SYS", kDoorSysIndex, kShortLines, kDoorSysShort,
       With(kShortLines, {{1, "John Smith"}, {4, "30"}})},
      {"SFDOORS.DAT", kSfdoorsDatIndex, kSfdoors, kSfdoorsDat,
       With(kSfdoors, {{2, "John Smith"}, {7, "30"}, {32, "Springfield"}})},
      {"CHAIN.TXT", kChainTxtIndex, kChain, kChainTxt,
       With(kChain, {{2, "Johnny"}, {3, "John Smith"}, {4, "N0call"}, {16, "    1800.00"}})},
  };
  for (const auto& c : cases) {
    // The line count tells the two DOOR.SYS cases apart, which have the same name.
    SCOPED_TRACE(c.name + std::to_string(c.board.size()));
    DoorContext door = Read(c.name, c.index, Dos(c.board));
    // The kind chooses the write table, so with a wrong one the comparison below would mean
    // little.
    ASSERT_EQ(door.InfoFileKind, c.kind);
    door.TimeLeft = 30;
    ASSERT_TRUE(RewriteInfoFile(door));
    EXPECT_EQ(Written(), Dos(c.expected));
  }
}

TEST_F(WriteBack, EdgeCases) {
  const struct {
    const char* what;
    const char* name;
    std::size_t index;
    Lines board;
    // Null when the session ends just as it was read.
    void (*change)(DoorContext&);
    Lines expected;
  } cases[] = {
      {"40 lines give 31", "DOOR.SYS", kDoorSysIndex, First(kDoorSys, 40), nullptr,
       With(First(kDoorSys, 31), {{18, "2700"}})},
      {"31 lines give 31", "DOOR.SYS", kDoorSysIndex, First(kDoorSys, 31), nullptr,
       With(First(kDoorSys, 31), {{18, "2700"}})},
      {"local DOOR.SYS", "DOOR.SYS", kDoorSysIndex, With(kDoorSys, {{1, "COM0:"}}), nullptr,
       With(kDoorSys, {{1, "COM0:"}, {5, "0"}, {35, "Jane Sysop"}, {36, "JOHNNY"}})},
      {"line 5 Y stays Y", "DOOR.SYS", kDoorSysIndex, With(kDoorSys, {{5, "Y"}}),
       [](DoorContext& d) { d.ModemBPS = 2400; },
       With(kDoorSys, {{5, "Y"}, {35, "Jane Sysop"}, {36, "JOHNNY"}})},
      {"line 5 N stays N", "DOOR.SYS", kDoorSysIndex, With(kDoorSys, {{5, "n"}}), nullptr,
       With(kDoorSys, {{5, "N"}, {35, "Jane Sysop"}, {36, "JOHNNY"}})},
      {"1100 minutes", "DOOR.SYS", kDoorSysIndex, First(kDoorSys, 31),
       [](DoorContext& d) { d.TimeLeft = 1100; },
       With(First(kDoorSys, 31), {{18, "66000"}, {19, "1100"}})},
      {"RIP and no graphics", "DOOR.SYS", kDoorSysIndex, With(First(kDoorSys, 31), {{20, "RIP"}}),
       [](DoorContext& d) { d.ANSI = 0; },  // RIP wins over the flags below it
       With(First(kDoorSys, 31), {{18, "2700"}, {20, "RIP"}})},
      {"no graphics", "DOOR.SYS", kDoorSysIndex, With(First(kDoorSys, 31), {{20, "ng"}}), nullptr,
       With(First(kDoorSys, 31), {{18, "2700"}, {20, "NG"}})},
      {"calls wrap as a signed 16-bit number", "DOOR.SYS", kDoorSysIndex, First(kDoorSys, 31),
       [](DoorContext& d) {
         // 40000 is above 32767, so as a signed 16-bit number it is 40000 - 65536 = -25536.
         d.NumberOfCalls = 40000;
         // Only the low 16 bits are written: 70000 - 65536 = 4464.
         d.Uploads = 70000;
       },
       With(First(kDoorSys, 31), {{16, "-25536"}, {18, "2700"}, {28, "4464"}})},
      {"mixed case name in capitals", "DOOR.SYS", kDoorSysIndex, First(kDoorSys, 31),
       [](DoorContext& d) { d.UserName = "McDonald o'Neil"; },
       With(First(kDoorSys, 31), {{10, "MCDONALD O'NEIL"}, {18, "2700"}})},
      {"mixed case name unchanged", "SFDOORS.DAT", kSfdoorsDatIndex, kSfdoors,
       [](DoorContext& d) { d.UserName = "McDonald"; },
       With(kSfdoors, {{2, "McDonald"}, {32, "Springfield"}})},
      {"local short form",
       "DOOR.SYS",
       kDoorSysIndex,
       With(kShortLines, {{2, "0"}}),
       nullptr,
       {"John Smith", "-1", "0", "45", "G"}},
      {"short form without graphics",
       "DOOR.SYS",
       kDoorSysIndex,
       With(kShortLines, {{5, "M"}}),
       nullptr,
       {"John Smith", "2", "38400", "45", "M"}},
      {"32 lines of SFDOORS.DAT", "SFDOORS.DAT", kSfdoorsDatIndex, First(kSfdoors, 32), nullptr,
       With(First(kSfdoors, 32), {{2, "John Smith"}, {32, "Springfield"}})},
      {"flags of SFDOORS.DAT", "SFDOORS.DAT", kSfdoorsDatIndex, kSfdoors,
       [](DoorContext& d) {
         // The three flags are set opposite to the board's TRUE, FALSE and TRUE, so that each row
         // has to pick its other wording: a flag row writes its format for a nonzero field and its
         // otherwise text for zero.
         d.ANSI = 0;
         d.SysopNext = 1;
         d.ErrorCorrecting = 0;
         d.ComPort = -1;  // no port: plain arithmetic gives 0
       },
       With(kSfdoors, {{2, "John Smith"},
                       {6, "0"},
                       {10, "FALSE"},
                       {17, "TRUE"},
                       {21, "FALSE"},
                       {32, "Springfield"}})},
      {"local CHAIN.TXT", "CHAIN.TXT", kChainTxtIndex, With(kChain, {{15, "0"}, {20, "KB"}}),
       [](DoorContext& d) { d.TimeLeft = 1100; },
       With(kChain, {{2, "Johnny"},
                     {3, "John Smith"},
                     {4, "N0call"},
                     {15, "0"},
                     {16, "    66000.00"},
                     {20, "KB"}})},
      {"empty sex letter", "CHAIN.TXT", kChainTxtIndex, With(kChain, {{6, ""}}), nullptr,
       With(kChain, {{2, "Johnny"}, {3, "John Smith"}, {4, "N0call"}, {6, ""}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoorContext door = Read(c.name, c.index, Dos(c.board));
    // Comes after the read, which would overwrite the changed fields.
    if (c.change) c.change(door);
    ASSERT_TRUE(RewriteInfoFile(door));
    EXPECT_EQ(Written(), Dos(c.expected));
  }
}

// Kept slots bypass every format: WriteLine returns the slot's text with nothing added, so a
// line's end must come from the slot itself.
TEST_F(WriteBack, KeptLinesAreWrittenExactlyAsKept) {
  DoorContext door = Read("DOOR.SYS", kDoorSysIndex, Dos(First(kDoorSys, 31)));
  door.SavedLines[1] = "no line end";  // a slot cut without its end joins the next line
  door.SavedLines[22].Clear();         // an empty slot writes nothing
  ASSERT_TRUE(RewriteInfoFile(door));
  Lines expected = With(First(kDoorSys, 31), {{18, "2700"}});
  expected[2] = "no line end" + expected[3];
  expected.erase(expected.begin() + 3);
  expected.erase(expected.begin() + 7);  // line 9, slot 22
  EXPECT_EQ(Written(), Dos(expected));
}

// These numbers have no entry among the write tables, so RewriteInfoFile returns before it touches
// the disk.
TEST_F(WriteBack, FilesThatAreNotWrittenBackStayAsTheBoardWroteThem) {
  const std::string text = Dos(kDoorSys);
  for (const int kind : {0, 5, 9, 100, 1, 2, 8, 11}) {
    DoorContext door = Read("DOOR.SYS", kDoorSysIndex, text);
    // Replaced after the read, which leaves a full session with a path: the kind alone can hold
    // the write back.
    door.InfoFileKind = static_cast<std::uint8_t>(kind);
    // Differs from the time in the file, so a rewrite would show in the text.
    door.TimeLeft = 1;
    EXPECT_FALSE(RewriteInfoFile(door)) << kind;
    EXPECT_EQ(Written(), text) << kind;
  }
}

TEST_F(WriteBack, AFileThatCannotBeOpenedForWritingIsPassedOver) {
  DoorContext door = Read("DOOR.SYS", kDoorSysIndex, Dos(kShortLines));
  door.TimeLeft = 1;
  // A directory in its place since the read: it opens for writing for
  // nobody, root included.
  ::unlink(path_.c_str());
  test::MakeDir(path_);
  EXPECT_FALSE(RewriteInfoFile(door));
  // No half-made replacement may stay behind, neither beside the directory nor inside it.
  EXPECT_EQ(test::Entries(dir_.path()), (std::set<std::string>{"DOOR.SYS"}));
  EXPECT_EQ(test::Entries(path_), (std::set<std::string>{}));
  // One the board removed meanwhile is made anew.
  ::rmdir(path_.c_str());
  // With nothing at the path the opening and locking are skipped, and ReplaceFile gets a null old
  // file.
  EXPECT_TRUE(RewriteInfoFile(door));
  EXPECT_EQ(Written(), Dos(With(kShortLines, {{1, "John Smith"}, {4, "1"}})));
}

// Why the file stays as it was, in the one line the board's log gets.
TEST_F(WriteBack, AFileLeftAsItWasIsToldWithWhy) {
  DoorContext door = Read("DOOR.SYS", kDoorSysIndex, Dos(kShortLines));
  door.TimeLeft = 1;
  const std::string start =
      "the drop file " + path_ + " was not rewritten with the caller's time: ";
  // The write fails after 10 bytes as if the disk were full. RewriteInfoFile clears errno just
  // before the replacement, so the reason in brackets comes from this failure and not from an
  // earlier call.
  const WriteBackResult full = RewriteInfoFile(door, test::FailAfter(10));
  EXPECT_FALSE(full);
  EXPECT_EQ(WriteBackNotice(door, full),
            start + "the new file could not be written (" + std::strerror(ENOSPC) + ")");
  ::unlink(path_.c_str());
  test::MakeDir(path_);
  // Fails at the first open, the one without a wait, so the message speaks of opening and not of a
  // lock.
  const WriteBackResult directory = RewriteInfoFile(door);
  EXPECT_EQ(WriteBackNotice(door, directory),
            start + "it could not be opened for writing (" + std::strerror(EISDIR) + ")");
  ::rmdir(path_.c_str());
  const WriteBackResult written = RewriteInfoFile(door);
  EXPECT_TRUE(written);
  EXPECT_EQ(WriteBackNotice(door, written), "");
  // A kind that is not written back has nothing to say.
  door.InfoFileKind = kDorinfo;
  // The result has written false but an empty failure, and the notice needs a failure text to say
  // anything.
  EXPECT_EQ(WriteBackNotice(door, RewriteInfoFile(door)), "");
}

TEST_F(WriteBack, FaultsMidWriteLeaveTheOldFileWhole) {
  const std::string board = Dos(kDoorSys);
  // Every call writes the board's text to the path again, so each round below starts from a whole
  // old file.
  const auto session = [&] {
    DoorContext door = Read("DOOR.SYS", kDoorSysIndex, board);
    door.TimeLeft = 1;
    return door;
  };
  // Measured on the new text, not the board's, because the budgets count the bytes of the
  // replacement: size - 1 stops just short of the last one.
  const std::size_t size = WriteLayout(DoorSysWriteTable(), session()).size();
  for (const std::size_t budget : {std::size_t{0}, std::size_t{1}, std::size_t{100}, size - 1}) {
    SCOPED_TRACE(budget);
    EXPECT_FALSE(RewriteInfoFile(session(), test::FailAfter(budget)));
    EXPECT_EQ(Written(), board);
    // A write that fails but returns must also clear away its unfinished copy.
    EXPECT_EQ(test::Entries(dir_.path()), (std::set<std::string>{"DOOR.SYS"}));
  }
  // Killed after all of it was written but before the rename, too.
  for (const std::size_t budget : {std::size_t{1}, std::size_t{100}, size}) {
    SCOPED_TRACE(budget);
    // Runs in a child process, as the kill would otherwise end the test program.
    const auto killed =
        test::RunInChild([&] { RewriteInfoFile(session(), test::KillAfter(budget)); });
    // Proves that the kill struck before the child could finish normally.
    EXPECT_FALSE(killed.exited);
    // The directory's entries are not compared here: a killed process can't tidy up, and its copy
    // is left for RemoveWriteBackLeftovers at the next start.
    EXPECT_EQ(Written(), board);
  }
  EXPECT_TRUE(RewriteInfoFile(session()));
  // Shows that the same session does change the file when nothing fails, so the comparisons above
  // can tell a rewrite from an untouched file.
  EXPECT_NE(Written(), board);
}

// WriteLayout joins the rows by position and never looks at their line numbers, and the partial
// DOOR.SYS is simply the first 31 rows. A row out of place would therefore land on the wrong line
// of the board's file.
TEST(WriteTables, LinesAreNumberedInOrder) {
  const struct {
    const char* name;
    std::span<const LayoutRow> rows;
    std::size_t lines;
  } tables[] = {
      {"DOOR.SYS", DoorSysWriteTable(), 52},
      {"short DOOR.SYS", DoorSysShortWriteTable(), 5},
      {"SFDOORS.DAT", SfdoorsDatWriteTable(), 33},
      {"CHAIN.TXT", ChainTxtWriteTable(), 30},
  };
  for (const auto& t : tables) {
    // Stops here on a wrong size, before the rows are compared one by one.
    ASSERT_EQ(t.rows.size(), t.lines) << t.name;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      EXPECT_EQ(t.rows[i].line, static_cast<int>(i) + 1) << t.name;
    }
  }
}

TEST(WriteTables, ByKind) {
  const struct {
    std::uint8_t kind;
    std::size_t lines;  // 0: not written back
  } cases[] = {{kDoorSysPartial, 31}, {kDoorSysFull, 52}, {kDoorSysShort, 5}, {kSfdoorsDat, 33},
               {kChainTxt, 30},       {kDorinfo, 0},      {kCallinfoBbs, 0},  {kCustomFile, 0},
               {kNoInfoFile, 0},      {kExitInfoLarge, 0}};
  for (const auto& c : cases) {
    const auto rows = WriteTableOfKind(c.kind);
    // A kind without a table counts as 0 rows. The cast makes a failure print the kind as a
    // number, since a uint8_t would print as a character.
    EXPECT_EQ(rows ? rows->size() : 0u, c.lines) << int(c.kind);
  }
}

}  // namespace
}  // namespace doorenv
