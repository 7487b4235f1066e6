/*
 * Checks how the two control files become tables: what a missing or unopenable file gives, how
 * long lines are cut into pieces, what the loss of each piece's last character does, and where the
 * tables end. The fixture's tests put text into a memory file system and load from there. One test
 * works with real files in a temporary current directory instead, to reach the loaders' default
 * file system.
 */
#include "door/control_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"
#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;

// The control files in the current directory, held in memory.
class ControlFilesTest : public ::testing::Test {
 protected:
  // Hands back the file, so that a test can go on to make its opening fail.
  platform::MemoryFile& Write(std::string_view name, std::string_view text) {
    return files_.Add(name, text);
  }
  // Inside the fixture these members hide the free functions of the same name, so a plain call in
  // a TEST_F reads the memory files. The door:: is needed here, or the name would find the member
  // itself.
  std::optional<NodeDirTable> LoadNodeDirTable() const { return door::LoadNodeDirTable(files_); }
  std::optional<ActivityTable> LoadActivityTable() const { return door::LoadActivityTable(files_); }
  platform::MemoryFileSystem files_;
};

TEST_F(ControlFilesTest, MissingOrRefusedFilesAreReported) {
  EXPECT_FALSE(LoadNodeDirTable());
  EXPECT_FALSE(LoadActivityTable());
  Write("LKNODES.CFG", "NODE1\n").FailOpen();  // locked by a writer, or no permission
  Write("LKACTION.CFG", "a%b\n").FailOpen();
  EXPECT_FALSE(LoadNodeDirTable());
  EXPECT_FALSE(LoadActivityTable());
}

TEST_F(ControlFilesTest, NodeDirectories) {
  // A piece holds at most 99 characters. In the 99-character case the a's fill the first piece and
  // lose one, the line feed alone is the second piece and gives an empty entry, and N2 lands in
  // the third. The 300 b's make three pieces of 99, each cut to 98; the three left over go to a
  // fourth entry.
  struct Case {
    const char* what;
    std::string file;
    std::array<std::string, 3> first;
  } const cases[] = {
      {"three lines, the rest empty", "C:\\N1\nC:\\N2\nC:\\N3\n", {"C:\\N1", "C:\\N2", "C:\\N3"}},
      {"CR LF same as LF", "C:\\N1\r\nC:\\N2\r\n", {"C:\\N1", "C:\\N2", ""}},
      {"last line without line feed loses a character", "N1\nN22", {"N1", "N2", ""}},
      {"Ctrl-Z ends the file", "N1\n\x1aN2\n", {"N1", "", ""}},
      {"a line of 99 characters loses its last; the line feed is the next entry",
       std::string(99, 'a') + "\nN2\n",
       {std::string(98, 'a'), "", "N2"}},
      {"a 300-character line runs into the next entries",
       std::string(300, 'b') + "\n",
       {std::string(98, 'b'), std::string(98, 'b'), std::string(98, 'b')}},
  };
  for (const auto& c : cases) {
    Write("LKNODES.CFG", c.file);
    auto table = LoadNodeDirTable();
    ASSERT_TRUE(table) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*table)[i].View(), c.first[i]) << c.what << " " << i;
    // Only this case looks at all eight entries: the file ends after three lines, and the other
    // five must stay empty.
    if (std::string_view(c.what).starts_with("three")) {
      for (int i = 3; i < 8; ++i) EXPECT_TRUE((*table)[i].Empty());
    }
  }
}

// A plain TEST, so the calls reach the free functions and the real file system. The names written
// differ in letter case from the ones the loaders ask for, which matters on a host whose file
// names are case-sensitive.
TEST(ControlFiles, FoundOnDiskWhateverTheirLetterCase) {
  TempDir dir;
  ScopedChdir here(dir.path());
  EXPECT_FALSE(LoadNodeDirTable());
  EXPECT_FALSE(LoadActivityTable());
  WriteFile("lknodes.cfg", "NODE1\n");
  WriteFile("LkAction.Cfg", "a%b\n");
  ASSERT_TRUE(LoadNodeDirTable());
  EXPECT_EQ((*LoadNodeDirTable())[0].View(), "NODE1");
  ASSERT_TRUE(LoadActivityTable());
  EXPECT_EQ(LoadActivityTable()->count, 1u);
}

TEST_F(ControlFilesTest, Activities) {
  struct Row {
    std::string pattern, activity;
  };
  // A piece is at most 49 characters here, apart from the limit of 24 for each text. In the last
  // case 30 p's, the percent, ten a's and the line feed make 42, so the line is read whole and
  // only then is the pattern cut.
  struct Case {
    const char* what;
    std::string file;
    std::vector<Row> want;
  } const cases[] = {
      {"pattern and activity keep their spaces",
       " Read %Reading mail \n",
       {{" Read ", "Reading mail "}}},
      {"only the first percent splits", "a%b%c\n", {{"a", "b%c"}}},
      {"percent then line end: empty activity", "Door%\nX%y\n", {{"Door", ""}, {"X", "y"}}},
      {"a line starting with percent ends the table", "a%1\n%b\nc%3\n", {{"a", "1"}}},
      {"lines without percent are skipped", "; comment\n\nx%1\n", {{"x", "1"}}},
      {"last line without line feed loses a character", "p%abc", {{"p", "ab"}}},
      {"CR dropped", "p%a\r\n", {{"p", "a"}}},
      {"texts cut to 24 characters",
       std::string(30, 'p') + "%" + std::string(10, 'a') + "\n",
       {{std::string(24, 'p'), std::string(10, 'a')}}},
  };
  for (const auto& c : cases) {
    Write("LKACTION.CFG", c.file);
    auto table = LoadActivityTable();
    ASSERT_TRUE(table) << c.what;
    // Must stop the test on a mismatch, since the loop below pairs the entries with the wanted
    // rows by index.
    ASSERT_EQ(table->count, c.want.size()) << c.what;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(table->entries[i].pattern.View(), c.want[i].pattern) << c.what;
      EXPECT_EQ(table->entries[i].activity.View(), c.want[i].activity) << c.what;
    }
  }
}

TEST_F(ControlFilesTest, AtMostOneHundredActivities) {
  std::string file;
  // The lines run from p0 to p119. Loading stops once 100 entries are held, so the last one is
  // p99.
  for (int i = 0; i < 120; ++i) file += "p" + std::to_string(i) + "%a" + std::to_string(i) + "\n";
  Write("LKACTION.CFG", file);
  auto table = LoadActivityTable();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->count, 100u);
  EXPECT_EQ(table->entries[99].pattern.View(), "p99");
}

TEST_F(ControlFilesTest, BinaryGarbageDoesNotBreakLoading) {
  std::string garbage;
  // 7919 is odd, so the low byte runs through all 256 values in every 256 steps, zero, line feed,
  // percent and Ctrl-Z among them. The bytes are the same on each run, so a failure can be
  // repeated.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
  Write("LKNODES.CFG", garbage);
  Write("LKACTION.CFG", garbage);
  EXPECT_TRUE(LoadNodeDirTable());
  auto table = LoadActivityTable();
  ASSERT_TRUE(table);
  EXPECT_LE(table->count, 100u);
}

}  // namespace
}  // namespace door
