// Every information file format against cut, damaged and hostile files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_file_choice.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

using test::CrLf;

std::string Numbered(int count, std::string_view prefix = "") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(prefix) + std::to_string(i) + "\r\n";
  return text;
}

struct Format {
  const char* name;
  InfoFormatReader read;
  std::string text;  // a complete file
  int required;      // lines the file must have
};

const Format kFormats[] = {
    {"DORINFO1.DEF", ReadDorinfo, Numbered(12), 12},
    {"DOOR.SYS", ReadDoorSys, "COM1:\r\n" + Numbered(51), 31},
    {"DOOR.SYS short", ReadDoorSys, CrLf({"JOHN SMITH", "1", "2400", "30", "G"}), 5},
    {"CHAIN.TXT", ReadChainTxt, Numbered(30), 30},
    {"SFDOORS.DAT", ReadSfdoorsDat, Numbered(33), 32},
    {"CALLINFO.BBS", ReadCallinfoBbs, Numbered(31), 31},
};

TEST(InfoFiles, CutAfterEachLineFailsOnlyForARequiredLine) {
  for (const auto& format : kFormats) {
    const int lines = test::LineCount(format.text);
    for (int kept = 0; kept <= lines; ++kept) {
      SCOPED_TRACE(std::string(format.name) + " cut after line " + std::to_string(kept));
      const auto d = test::ReadThrough(format.read, test::FirstLines(format.text, kept));
      EXPECT_EQ(d.has_value(), kept >= format.required);
    }
  }
}

TEST(InfoFiles, ReadErrorAfterAnyLineFailsTheRead) {
  // A cut file may still read (its missing lines optional); one whose read
  // fails part-way never does, for the lines past the error are unknown, not
  // missing, and the file written back at exit would lose them.
  for (const auto& format : kFormats) {
    const int lines = test::LineCount(format.text);
    for (int kept = 0; kept < lines; ++kept) {
      SCOPED_TRACE(std::string(format.name) + " error after line " + std::to_string(kept));
      const std::uint64_t at = test::FirstLines(format.text, kept).size();
      const auto d = test::ReadThrough(
          format.read, platform::MemoryFile(format.text).ShortReadAt(at).FailReadAt(at));
      EXPECT_FALSE(d.has_value());
    }
    // Past the last line the reader has what it needs: no read reaches it.
    const std::uint64_t end = format.text.size();
    EXPECT_TRUE(test::ReadThrough(
                    format.read, platform::MemoryFile(format.text).ShortReadAt(end).FailReadAt(end))
                    .has_value())
        << format.name;
  }
}

TEST(InfoFiles, CutWithoutTheLastLineEndStillReadsThatLine) {
  for (const auto& format : kFormats) {
    std::string text = test::FirstLines(format.text, format.required);
    text.resize(text.size() - 2);  // the last line's CR LF
    EXPECT_TRUE(test::ReadThrough(format.read, text).has_value()) << format.name;
  }
}

TEST(InfoFiles, DoorSysCutInsideTheConferenceContinuation) {
  std::string text = "COM1:\r\n" + Numbered(21) + "1,2,\r\n3,4,\r\n5,\r\n6\r\n" + Numbered(7);
  ASSERT_TRUE(test::ReadThrough(ReadDoorSys, text).has_value());
  const int lines = test::LineCount(text);
  ASSERT_EQ(lines, 33);
  for (int kept = 0; kept <= lines; ++kept) {
    const auto d = test::ReadThrough(ReadDoorSys, test::FirstLines(text, kept));
    // The two continuation lines make line 31 the 33rd line of the file.
    EXPECT_EQ(d.has_value(), kept == lines) << kept;
  }
}

TEST(InfoFiles, HostileContentIsReadWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 50000; ++i) garbage += static_cast<char>((i * 2654435761u) >> 13);
  const std::string longLine(10000, 'X');
  std::string nuls;
  for (int i = 0; i < 40; ++i) nuls += std::string("\0a\0b", 4) + "\r\n";
  std::string lone = std::string(60, '\r') + "\n" + std::string(60, '\n');
  for (const auto& format : kFormats) {
    for (const std::string* text :
         {&std::as_const(garbage), &std::as_const(nuls), &std::as_const(lone)}) {
      (void)test::ReadThrough(format.read, *text);  // either way, no crash and no hang
    }
    // A 10,000-character first line continues over many reads: the fields
    // stay within their sizes.
    const auto d = test::ReadThrough(format.read, longLine + "\r\n" + format.text);
    if (d) {
      EXPECT_LE(d->UserName.Size(), 35u);
      EXPECT_LE(d->SystemName.Size(), 39u);
      for (const auto& slot : d->SavedLines) EXPECT_LE(slot.Size(), kSavedLineLength);
    }
  }
}

TEST(InfoFiles, NulBytesEndTheTextOfAField) {
  const std::string text = CrLf({"BBS", "JANE", "DOE", "COM1", "2400", "0",
                                 std::string("JO\0HN", 5), "SMITH", "TOWN", "1", "10", "30"});
  const auto d = test::ReadThrough(ReadDorinfo, text);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->UserName, "Jo Smith");
}

class ChosenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    door_ = test::FreshContext();
    door_.Node = 1;
    door_.BBSDir = dir_.path();
  }
  test::TempDir dir_;
  test::TempDir elsewhere_;  // the current directory, empty
  test::ScopedChdir here_{elsewhere_.path()};
  test::ScopedEnv ra_{"RA", std::nullopt}, quick_{"QUICK", std::nullopt}, pcb_{"PCB", std::nullopt},
      bbs_{"BBS", std::nullopt};
  DoorContext door_;
};

TEST_F(ChosenFile, DirectoryInPlaceOfTheFileIsPassedOver) {
  test::MakeDir(dir_ / "DOOR.SYS");
  test::WriteFile(dir_ / "DORINFO1.DEF", Numbered(12));
  test::SetModified(dir_ / "DORINFO1.DEF", 1000000000);
  ASSERT_TRUE(ChooseAndReadInfoFile(door_));
  EXPECT_EQ(door_.InfoFileKind, kDorinfo);

  door_.BBSDir = dir_ / "DOOR.SYS";  // names a directory: searched as one, holding nothing
  EXPECT_FALSE(ChooseAndReadInfoFile(door_));
  EXPECT_EQ(door_.InfoFileKind, kNoInfoFile);
}

TEST_F(ChosenFile, PipeInPlaceOfTheFileDoesNotHang) {
  ASSERT_EQ(::mkfifo((dir_ / "DOOR.SYS").c_str(), 0644), 0);
  EXPECT_FALSE(ChooseAndReadInfoFile(door_));
  door_.BBSDir = dir_ / "DOOR.SYS";
  EXPECT_FALSE(ChooseAndReadInfoFile(door_));
}

TEST_F(ChosenFile, FileLockedByTheBoardCannotBeRead) {
  test::WriteFile(dir_ / "DOOR.SYS", "COM1:\r\n" + Numbered(51));
  auto board = platform::File::Open(dir_ / "DOOR.SYS", platform::Access::kReadWrite,
                                    platform::Share::kCompat);
  ASSERT_TRUE(board);
  EXPECT_FALSE(ChooseAndReadInfoFile(door_));
  EXPECT_EQ(door_.InfoFileKind, kNoInfoFile);
}

TEST(ChosenFileInMemory, FileThatDoesNotOpenIsPassedOver) {
  // As one without read permission: it is there, newest, and does not open.
  test::ScopedEnv ra{"RA", std::nullopt}, quick{"QUICK", std::nullopt}, pcb{"PCB", std::nullopt},
      bbs{"BBS", std::nullopt};
  platform::MemoryFileSystem files;
  DoorContext door = test::FreshContext();
  door.Node = 1;
  door.BBSDir = "C:\\BBS";
  files.Add("C:\\BBS\\DOOR.SYS", "COM1:\r\n" + Numbered(51), {.date = 0x2000}).FailOpen();
  EXPECT_FALSE(ChooseAndReadInfoFile(door, files));
  EXPECT_EQ(door.InfoFileKind, kNoInfoFile);

  door.BBSDir = "C:\\BBS\\DOOR.SYS";  // named itself: searched as a directory, holding nothing
  EXPECT_FALSE(ChooseAndReadInfoFile(door, files));

  // An older file that opens is taken in its place.
  door.BBSDir = "C:\\BBS";
  files.Add("C:\\BBS\\DORINFO1.DEF", Numbered(12), {.date = 0x1000});
  ASSERT_TRUE(ChooseAndReadInfoFile(door, files));
  EXPECT_EQ(door.InfoFileKind, kDorinfo);
  EXPECT_EQ(door.InfoFilePath, "C:\\BBS\\DORINFO1.DEF");
}

}  // namespace
}  // namespace doorenv
