/*
 * Runs the reader and the writer of EXITINFO.BBS against records built byte by byte. A test that
 * writes back uses a real file in a temporary directory, because WriteExitInfo always works on the
 * disk, while a test of reading alone can hold the file in memory and inject faults. The usual
 * path is to fill a record, read it into a new session, change the session, write it and compare
 * the file's bytes. The later tests cover size limits, records of other calls, short or failing
 * reads, and writes that break off.
 */
#include "doorenv/exitinfo/exit_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doorenv/dropfile/exit_test_support.h"
#include "doorenv/exitinfo/exit_info_layout.h"
#include "platform/file_info.h"

namespace doorenv {
namespace {

using test::Record;

// 38400 is 0x9600 with bit 15 set, so widening it with its sign fills the upper half with ones.
constexpr std::uint32_t kNegative38400 = 0xFFFF9600;  // 38400 read as a signed 16-bit number

// The base block as a board fills it (kinds 1, 8 and 2).
Record& PutBase(Record& r) {
  // The setters return the record, so a case can go on chaining, as in PutBase(r).Byte(475, 0).
  // The 16-bit values all differ, so a row that took its number from another row's offset would
  // show up in ExpectBase.
  return r.U16(0, 38400)
      .Str(241, "JOHN SMITH")
      .Str(277, "Springfield, IL")
      .Str(303, "SECRET")
      .Str(319, "217-555-9876")
      .Str(332, "217-555-1234")
      .Str(345, "09:12")
      .Str(351, "03/14/96")
      .Byte(360, 0x0C)  // ANSI and page pausing
      .U16(369, 15)
      .U16(373, 100)
      .U16(375, 42)
      .U16(377, 5)
      .U16(379, 12)
      .U16(381, 300)
      .U16(383, 1200)
      .U16(385, 250)
      .U16(387, 30)
      .U16(389, 24)
      .Byte(392, 0x02)  // AVATAR
      .Str(400, "02:00")
      .Str(420, "14:05")
      .U16(435, 999)  // never taken: the time left is the text file's
      .U16(445, 17);
}

// Counterpart of PutBase: a value changed there has to change here too. TimeLeft is the exception,
// since its 45 comes from Fresh() and the record's 999 must not replace it.
void ExpectBase(const DoorContext& d) {
  EXPECT_EQ(d.ModemBPS, kNegative38400);
  EXPECT_EQ(d.UserName, "JOHN SMITH");
  EXPECT_EQ(d.City, "Springfield, IL");
  EXPECT_EQ(d.Password, "SECRET");
  EXPECT_EQ(d.DataPhone, "217-555-9876");
  EXPECT_EQ(d.HomePhone, "217-555-1234");
  EXPECT_EQ(d.LastCallTime, "09:12");
  EXPECT_EQ(d.LastCallDate, "03/14/96");
  EXPECT_EQ(d.UserAttributes, 0x0C);
  EXPECT_EQ(d.MessagesPosted, 15);
  EXPECT_EQ(d.Security, 100);
  EXPECT_EQ(d.NumberOfCalls, 42u);
  EXPECT_EQ(d.Uploads, 5u);
  EXPECT_EQ(d.Downloads, 12u);
  EXPECT_EQ(d.UploadKBytes, 300u);
  EXPECT_EQ(d.DownloadKBytes, 1200u);
  EXPECT_EQ(d.TodayKBytes, 250u);
  EXPECT_EQ(d.TimeUsedToday, 30);
  EXPECT_EQ(d.ScreenLength, 24);
  EXPECT_EQ(d.UserAttributes2, 0x02);
  EXPECT_EQ(d.EventTime, "02:00");
  EXPECT_EQ(d.LogonTime, "14:05");
  EXPECT_EQ(d.TimeLeft, 45);  // as the text file gave it
  EXPECT_EQ(d.UserNumber, 17);
  // The masks leave the bit itself and not 1, for example 0x0C & 4 = 4 for PagePausing, so these
  // checks only ask for something other than zero.
  EXPECT_NE(d.ANSI, 0);
  EXPECT_NE(d.AVATAR, 0);
  EXPECT_NE(d.PagePausing, 0);
}

// What a session changes before the exit, for the base kinds; and the bytes
// the record must then hold.
void ChangeBase(DoorContext& d) {
  // The row at 435 is only written, so this 20 replaces the board's 999 in the file although 999
  // never reached the session.
  d.TimeLeft = 20;
  d.TimeUsedToday = 55;
  d.City = "Paris";                 // shorter: the old characters stay behind it
  d.DataPhone = "123456789012345";  // longer than the record's 12
  d.ModemBPS = 2400;                // offset 0 keeps the board's value
  d.ANSI = 0;                       // not folded back into the attributes
}
void PatchBase(Record& r) {
  // Applied to a copy of the board's bytes, so whatever is not named here has to come back as the
  // board wrote it. That is how the test states that the new ModemBPS and ANSI from ChangeBase
  // leave offsets 0 and 360 alone.
  r.U16(435, 20).U16(387, 55).Str(277, "Paris").Str(319, "123456789012");
}

// One layout's round trip: fill makes the board's record, expect checks the session after the
// read, change edits the session and patch makes the matching edits to the bytes. The last two
// belong together; a change without a patch claims that the field is not written back.
struct KindCase {
  const char* name;
  std::size_t fileSize;
  std::uint8_t kind;
  std::size_t written;
  void (*fill)(Record&);
  void (*expect)(const DoorContext&);
  void (*change)(DoorContext&);
  void (*patch)(Record&);
};

// Apart from kind 1, the files are longer than their images (700 against 644, 1600 against 1493,
// 2400 against 2363), so the round trip also checks the bytes behind the image. Kind 1 cannot have
// such a tail, since a file of 477 bytes already counts as kind 8.
const KindCase kKinds[] = {
    {"kind 1", 476, kExitInfoBasic, 476, [](Record& r) { PutBase(r).Byte(475, 0); },
     [](const DoorContext& d) {
       ExpectBase(d);
       EXPECT_EQ(d.WantChat, 0);
     },
     [](DoorContext& d) {
       ChangeBase(d);
       d.WantChat = 1;
     },
     [](Record& r) {
       PatchBase(r);
       r.Byte(475, 1);
     }},
    {"kind 8", 700, kExitInfoList, 644,
     [](Record& r) {
       // List entries are nine bytes apart, a length byte and eight more, so depth 3 fills 455,
       // 464 and 473. The further entry stays at 635, which is 455 + 20 * 9, however few of the
       // twenty are in use.
       PutBase(r).Byte(453, 1).Byte(454, 3).Str(455, "MAIN").Str(464, "FILES").Str(473, "AREA");
       r.Str(635, "TOP");
     },
     [](const DoorContext& d) {
       ExpectBase(d);
       EXPECT_EQ(d.WantChat, 1);
       EXPECT_EQ(d.ExitInfoListDepth, 3);
       // The literal is split because F is a hex digit and would otherwise be taken into the \x
       // escape. Six characters are the length byte and the five letters.
       EXPECT_EQ(std::string(d.ExitInfoList[1].data(), 6), std::string("\x05"
                                                                       "FILES"));
       // In the session the further entry follows directly after the used ones, so with depth 3 it
       // lands in slot 3 and not in slot 20.
       EXPECT_EQ(std::string(d.ExitInfoList[3].data(), 4), std::string("\x03"
                                                                       "TOP"));
     },
     [](DoorContext& d) {
       ChangeBase(d);
       d.WantChat = 0;
     },
     [](Record& r) {
       PatchBase(r);
       r.Byte(453, 0);
     }},
    {"kind 2", 1600, kExitInfoExtended, 1493,
     [](Record& r) {
       PutBase(r).Byte(475, 1);
       // Offsets of the second part count from the end of the 476-byte first part, so the alias
       // stands at 476 + 453 = 929 in the file.
       r.Str(476 + 453, "Johnny")
           .Str(476 + 489, "Regular caller")
           .Str(476 + 604, "05/21/70")
           .Str(476 + 613, "12/31/99")
           .Byte(476 + 622, 80)
           .Byte(476 + 623, 7)
           .Byte(476 + 624, 9)
           .Byte(476 + 706, 1)
           .Byte(476 + 707, 0);
     },
     [](const DoorContext& d) {
       ExpectBase(d);
       EXPECT_EQ(d.WantChat, 1);
       EXPECT_EQ(d.Alias, "Johnny");
       EXPECT_EQ(d.UserComment, "Regular caller");
       EXPECT_EQ(d.BirthDate, "05/21/70");
       EXPECT_EQ(d.ExpiryDate, "12/31/99");
       EXPECT_EQ(d.ScreenWidth, 80);
       EXPECT_EQ(d.MessageArea, 7);
       EXPECT_EQ(d.FileArea, 9);
       EXPECT_EQ(d.ErrorCorrecting, 1);
       EXPECT_EQ(d.SysopNext, 0);
     },
     [](DoorContext& d) {
       ChangeBase(d);
       d.MessageArea = 0x0103;  // a 16-bit field into a byte: the low byte goes back
       d.SysopNext = 1;
     },
     [](Record& r) {
       PatchBase(r);
       // The low byte of 0x0103 is 3; the upper byte is lost and must not spill into the file area
       // at 624.
       r.Byte(476 + 623, 3).Byte(476 + 707, 1);
     }},
    {"kind 11", 2400, kExitInfoLarge, 2363,
     [](Record& r) {
       // This layout shares only the places of speed, name and city with the base block. Some
       // values are chosen to need its wider rows: 70000 calls do not fit in 16 bits, and areas
       // 300 and 301 do not fit in a byte.
       r.U16(0, 38400)
           .Str(241, "JOHN SMITH")
           .Str(277, "Springfield, IL")
           .Str(507, "Johnny")
           .Str(543, "Regular caller")
           .Str(628, "217-555-9876")
           .Str(644, "217-555-1234")
           .Str(660, "09:12")
           .Str(666, "03/14/96")
           .Byte(675, 0x08)
           .Byte(676, 0x00)
           .U16(689, 15)
           .U16(691, 100)
           .U32(697, 70000)
           .U32(701, 5)
           .U32(705, 12)
           .U32(709, 300)
           .U32(713, 1200)
           .U32(717, 250)
           .U16(721, 30)
           .U16(723, 24)
           .Str(1137, "05/21/70")
           .Str(1146, "12/31/99")
           .Byte(1155, 80)
           .U16(1194, 300)
           .U16(1196, 301)
           .Byte(1202, 'M')
           .Str(1258, "02:00")
           .Str(1278, "14:05")
           .U16(1293, 33)
           .U16(1299, 17)
           .Byte(1317, 1)
           .Byte(1971, 1)
           .Byte(1972, 0)
           .Str(2182, "Question about my account")
           .Byte(2263, 2)
           .Byte(2276, 1);
     },
     [](const DoorContext& d) {
       EXPECT_EQ(d.ModemBPS, 38400u);
       EXPECT_EQ(d.UserName, "JOHN SMITH");
       EXPECT_EQ(d.City, "Springfield, IL");
       EXPECT_EQ(d.Password, "");  // this layout carries no password
       EXPECT_EQ(d.Alias, "Johnny");
       EXPECT_EQ(d.UserComment, "Regular caller");
       EXPECT_EQ(d.DataPhone, "217-555-9876");
       EXPECT_EQ(d.HomePhone, "217-555-1234");
       EXPECT_EQ(d.LastCallTime, "09:12");
       EXPECT_EQ(d.LastCallDate, "03/14/96");
       EXPECT_EQ(d.MessagesPosted, 15);
       EXPECT_EQ(d.Security, 100);
       EXPECT_EQ(d.NumberOfCalls, 70000u);
       EXPECT_EQ(d.Uploads, 5u);
       EXPECT_EQ(d.DownloadKBytes, 1200u);
       EXPECT_EQ(d.TodayKBytes, 250u);
       EXPECT_EQ(d.TimeUsedToday, 30);
       EXPECT_EQ(d.ScreenLength, 24);
       EXPECT_EQ(d.BirthDate, "05/21/70");
       EXPECT_EQ(d.ExpiryDate, "12/31/99");
       EXPECT_EQ(d.ScreenWidth, 80);
       EXPECT_EQ(d.MessageArea, 300);
       EXPECT_EQ(d.FileArea, 301);
       EXPECT_EQ(d.Sex, "M");
       EXPECT_EQ(d.EventTime, "02:00");
       EXPECT_EQ(d.LogonTime, "14:05");
       EXPECT_EQ(d.TimeLeft, 33);
       EXPECT_EQ(d.UserNumber, 17);
       EXPECT_EQ(d.WantChat, 1);
       EXPECT_EQ(d.ErrorCorrecting, 1);
       EXPECT_EQ(d.ChatReason, "Question about my account");
       // The record's byte counts from 1 and the session from 0, so the 2 at offset 2263 arrives
       // as 1.
       EXPECT_EQ(d.StatusLineNumber, 1);
       EXPECT_EQ(d.RIP, 1);
       EXPECT_NE(d.ANSI, 0);
       EXPECT_EQ(d.AVATAR, 0);
       EXPECT_EQ(d.PagePausing, 0);
     },
     [](DoorContext& d) {
       d.TimeLeft = 20;
       d.TimeUsedToday = 55;
       d.UserName = "Jo";
       d.Uploads = 0x12345;  // all 32 bits go back here
       d.ModemBPS = 2400;
       d.StatusLineNumber = 5;  // no status line to report: the byte stays
       d.Sex = "F";
     },
     [](Record& r) {
       // Unlike the base block, this layout writes the speed back, so 2400 does reach offset 0.
       // The shorter name replaces only its length byte and two letters, which leaves "HN SMITH"
       // standing behind "Jo".
       r.U16(1293, 20).U16(721, 55).Str(241, "Jo").U32(701, 0x12345).U16(0, 2400).Byte(1202, 'F');
     }},
};

// GoogleTest builds a new fixture for each test, so each test has a directory of its own. Cases
// looping inside one test share that directory and call Fresh() for a new session, so that nothing
// read in one case carries over to the next.
class ExitInfo : public ::testing::Test {
 protected:
  ExitInfo() { door_ = Fresh(); }
  // A session that has just read a full DOOR.SYS from the directory.
  DoorContext Fresh() const {
    // The kind set here doubles as a marker: a session that still shows kDoorSysFull after a read
    // has not taken a record.
    DoorContext door = test::FreshContext();
    door.InfoFileDir = dir_.path();
    door.InfoFileKind = kDoorSysFull;
    door.TimeLeft = 45;
    return door;
  }
  std::string Path() const { return dir_ / "EXITINFO.BBS"; }
  // The record where the session looks for it, held in memory: for what
  // only reads it.
  platform::MemoryFile& Hold(platform::MemoryFileSystem& files, std::string_view bytes) const {
    // The returned reference lets a test arm a fault on the file after adding it, as with
    // FailReadAt(650) further down.
    return files.Add(Path(), bytes);
  }
  test::TempDir dir_;
  DoorContext door_;
};

TEST_F(ExitInfo, EachKindReadAndWrittenBackByItsTable) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    DoorContext door = Fresh();
    Record board(c.fileSize);
    c.fill(board);
    test::WriteFile(Path(), board.bytes());

    // Read from the disk and not from memory, because the write below opens and replaces the file
    // at this same path.
    ReadExitInfo(door);
    ASSERT_EQ(door.ExitInfoRead, 1);
    EXPECT_EQ(door.InfoFileKind, c.kind);
    c.expect(door);

    c.change(door);
    ASSERT_TRUE(WriteExitInfo(door));
    Record expected = board;
    c.patch(expected);
    const std::string got = test::ReadFile(Path());
    ASSERT_EQ(got.size(), c.fileSize);
    // Compared byte by byte so that a failure names the first offset that differs, which leads
    // straight to the row in the layout table.
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], expected.bytes()[i]) << "byte " << i;
    }
    // The writer gives up the image after its one use, so another WriteExitInfo without a new read
    // would return false.
    EXPECT_EQ(door.ExitInfoRead, 0);
    EXPECT_TRUE(door.ExitInfoRecord.empty());
  }
}

TEST_F(ExitInfo, SizeChoosesTheLayoutAndTheWrittenLength) {
  // The sizes stand on both sides of each layout's lower limit. The length afterwards is the
  // larger of file and image: 452 grows to 476 and 477 to 644, while 1492 stays as it is. Files
  // below 452 hold no record and keep their length.
  const struct {
    std::size_t size;
    int kind;  // -1: no record
    std::size_t after;
  } cases[] = {
      {0, -1, 0},      {451, -1, 451},  {452, 1, 476},    {476, 1, 476},
      {477, 8, 644},   {643, 8, 644},   {700, 8, 700},    {1492, 8, 1492},
      {1493, 2, 1493}, {2362, 2, 2362}, {2363, 11, 2363}, {3000, 11, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    DoorContext door = Fresh();
    const Record board(c.size);
    test::WriteFile(Path(), board.bytes());
    ReadExitInfo(door);
    EXPECT_EQ(door.ExitInfoRead, c.kind >= 0 ? 1 : 0);
    EXPECT_EQ(door.InfoFileKind, c.kind >= 0 ? c.kind : kDoorSysFull);
    EXPECT_EQ(WriteExitInfo(door), c.kind >= 0);
    const std::string got = test::ReadFile(Path());
    ASSERT_EQ(got.size(), c.after);
    const auto* layout = ExitInfoLayoutForSize(c.size);
    // Without a layout the length is 0, so the comparison below covers the whole file and shows
    // that it was left alone.
    const std::size_t length = layout ? layout->length : 0;
    // Behind the written length the file is as it was.
    if (c.size > length) {
      EXPECT_EQ(got.substr(length), board.bytes().substr(length));
    }
  }
}

TEST_F(ExitInfo, ShortFileGrowsWithZerosWhereTheBoardGaveNothing) {
  Record board(452);
  PutBase(board);
  test::WriteFile(Path(), board.bytes());
  ReadExitInfo(door_);
  ASSERT_EQ(door_.InfoFileKind, kExitInfoBasic);
  door_.WantChat = 1;
  ASSERT_TRUE(WriteExitInfo(door_));
  const std::string got = test::ReadFile(Path());
  ASSERT_EQ(got.size(), 476u);
  // Stops at 435 because the write puts the session's time left there.
  EXPECT_EQ(got.substr(0, 435), board.bytes().substr(0, 435));
  // The file ended at 452 and the image runs to 476. The 23 bytes from 452 to 474 have no row in
  // this layout and go out as the zeros the image started with, and 475 then holds WantChat.
  EXPECT_EQ(got.substr(452, 23), std::string(23, '\0'));
  EXPECT_EQ(got[475], 1);
}

TEST_F(ExitInfo, StringMappings) {
  // 0x23 is 35, the longest name the field can hold, and 0x24 is one more, which gives no text at
  // all and not a cut one. 0xFF must be read as 255, not as a negative length. The lone zero byte
  // needs its explicit size, since a C string would end before it.
  const struct {
    std::string bytes;  // the field at 241 (string 35) as the record holds it
    std::string name;
  } cases[] = {
      {std::string("\x04") + "JANE", "JANE"},
      {std::string("\x00", 1), ""},
      {std::string("\x23") + std::string(35, 'X'), std::string(35, 'X')},
      {std::string("\x24") + std::string(36, 'X'), ""},  // longer than the field: no text
      {std::string("\xFF") + "JANE", ""},
  };
  for (const auto& c : cases) {
    DoorContext door = Fresh();
    std::string bytes = Record(476).bytes();
    // Replaces as many bytes as it puts in, so the file stays at 476 bytes and is still read as
    // kind 1.
    bytes.replace(241, c.bytes.size(), c.bytes);
    platform::MemoryFileSystem files;
    Hold(files, bytes);
    ReadExitInfo(door, files);
    EXPECT_EQ(door.UserName, c.name) << int(static_cast<unsigned char>(c.bytes[0]));
  }
}

// A record is this call's only when it is not much older than the drop file
// and names the drop file's caller (or one of them names nobody); any other
// is left unread, so it is never written back either.
TEST_F(ExitInfo, OnlyThisCallsRecordIsTaken) {
  const platform::DosStamp dropStamp{(46 << 9) | (12 << 5) | 25, (15 << 11) | (30 << 5) | 15};
  // The low bits of a DOS time count in steps of two seconds, hence the division. They hold 15
  // here, so up to 30 seconds can be taken off without borrowing from the minutes. With a slack of
  // 10, before(10) is still accepted, and before(12) is the nearest older stamp that is refused.
  auto before = [&](int seconds) {
    platform::DosStamp stamp = dropStamp;
    stamp.time = static_cast<std::uint16_t>(stamp.time - seconds / 2);
    return stamp;
  };
  const struct {
    const char* what;
    std::string recordName;  // at 241, as the board writes it
    std::string dropName;    // UserName from the drop file
    platform::DosStamp recordStamp;
    ExitInfoVerdict verdict;
  } cases[] = {
      {"same caller, same time", "JANE CALLER", "Jane Caller", dropStamp, ExitInfoVerdict::kTaken},
      {"written a few seconds before", "Jane Caller ", "Jane Caller", before(10),
       ExitInfoVerdict::kTaken},
      {"an earlier call's", "JANE CALLER", "Jane Caller", before(12), ExitInfoVerdict::kOlderCall},
      {"another caller's", "BOB RAY", "Jane Caller", dropStamp, ExitInfoVerdict::kOtherCaller},
      {"the record names nobody", "", "Jane Caller", dropStamp, ExitInfoVerdict::kTaken},
      {"the drop file names nobody", "BOB RAY", "", dropStamp, ExitInfoVerdict::kTaken},
  };
  for (const auto& c : cases) {
    DoorContext door = Fresh();
    door.UserName = c.dropName;
    // The age check needs this path: with it empty there is no drop file stamp to compare with,
    // and the record's age would not count.
    door.InfoFilePath = std::string(dir_ / "DOOR.SYS");
    platform::MemoryFileSystem files;
    files.Add(door.InfoFilePath.View(), "COM1:\r\n", dropStamp);
    Record record(476);
    // Security serves as a probe: 77 can only come from the record, so 0 shows that a refused
    // record gave the session nothing.
    record.Str(241, c.recordName).U16(373, 77);
    files.Add(Path(), record.bytes(), c.recordStamp);
    const ExitInfoReading reading = ReadExitInfo(door, files);
    EXPECT_EQ(reading.verdict, c.verdict) << c.what;
    const bool taken = c.verdict == ExitInfoVerdict::kTaken;
    EXPECT_EQ(door.ExitInfoRead, taken ? 1 : 0) << c.what;
    EXPECT_EQ(door.InfoFileKind, taken ? kExitInfoBasic : kDoorSysFull) << c.what;
    EXPECT_EQ(door.Security, taken ? 77 : 0) << c.what;
    // Blanks and letter case are ignored only for the comparison. A taken record brings its name
    // exactly as stored, with the blank behind "Jane Caller " or even empty.
    EXPECT_EQ(door.UserName.View(), taken ? c.recordName : c.dropName) << c.what;
    if (c.verdict == ExitInfoVerdict::kOtherCaller) {
      EXPECT_EQ(reading.recordName, c.recordName);
    }
    if (c.verdict == ExitInfoVerdict::kOlderCall) {
      EXPECT_EQ(reading.olderBy, 12);
    }
    if (!taken) {
      EXPECT_FALSE(WriteExitInfo(door)) << c.what;  // nothing to write back
    }
  }
}

TEST_F(ExitInfo, SpeedAtOffsetZeroIsSignedOnlyInTheBaseBlock) {
  // One size for each way of reading the same two bytes: 476 goes through the signed row of the
  // base block and 2363 through the unsigned row of the large record.
  for (const std::size_t size : {476u, 2363u}) {
    DoorContext door = Fresh();
    platform::MemoryFileSystem files;
    Hold(files, Record(size).U16(0, 38400).bytes());
    ReadExitInfo(door, files);
    EXPECT_EQ(door.ModemBPS, size == 476 ? kNegative38400 : 38400u) << size;
  }
}

TEST_F(ExitInfo, ListDepthAboveTwentyIsCopiedAsTwentyAndWrittenAsRead) {
  Record board(644);
  // Entry 19, the last of the twenty, starts at 455 + 9 * 19 = 626 and ends right before the
  // further entry at 635. A copy that trusted the depth of 25 would run over that entry and past
  // the end of the 644-byte image.
  board.Byte(454, 25).Str(455, "FIRST").Str(455 + 9 * 19, "LAST").Str(635, "EXTRA");
  test::WriteFile(Path(), board.bytes());
  ReadExitInfo(door_);
  ASSERT_EQ(door_.InfoFileKind, kExitInfoList);
  EXPECT_EQ(door_.ExitInfoListDepth, 25);
  EXPECT_EQ(std::string(door_.ExitInfoList[0].data(), 6), std::string("\x05"
                                                                      "FIRST"));
  EXPECT_EQ(std::string(door_.ExitInfoList[19].data(), 5), std::string("\x04"
                                                                       "LAST"));
  EXPECT_EQ(std::string(door_.ExitInfoList[20].data(), 6), std::string("\x05"
                                                                       "EXTRA"));
  // With the depth held to 20, the entries fill slots 0 to 19 and the further one slot 20, so the
  // slots behind them must still be blank.
  for (std::size_t i = 21; i < kExitInfoListSlots; ++i) {
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // template's brackets.
    EXPECT_EQ(door_.ExitInfoList[i], (std::array<char, kExitInfoListEntrySize>{})) << i;
  }
  ASSERT_TRUE(WriteExitInfo(door_));
  const std::string got = test::ReadFile(Path());
  EXPECT_EQ(static_cast<unsigned char>(got[454]), 25);
  // 437 is the first byte behind the two of the time left, which the write changes. The depth byte
  // at 454 is part of this comparison, so 25 must not have become 20.
  EXPECT_EQ(got.substr(437), board.bytes().substr(437));  // the list and all behind it
}

TEST_F(ExitInfo, PagePausingFollowsTheAttributesWheneverTheFileOpened) {
  const struct {
    std::size_t size;
    int attributes;  // -1: no file
    std::uint8_t pausing;
  } cases[] = {
      {476, 0x0C, 4},
      {476, 0x08, 0},
      {451, -1, 4},  // too short: the default attributes 6
      {0, -2, 9},    // no file: left as it was
  };
  for (const auto& c : cases) {
    DoorContext door = Fresh();
    // Masking with 4 can only give 0 or 4, so a 9 that survives shows that the reader never
    // reached the assignment.
    door.PagePausing = 9;
    platform::MemoryFileSystem files;
    // With -2 no file is added, and the reader returns before it touches PagePausing. The 451-byte
    // file does open but has no layout, so its attribute byte is not looked at and the session's
    // own 6 decides: 6 & 4 = 4.
    if (c.attributes != -2) {
      Record r(c.size);
      if (c.size > 360) r.Byte(360, static_cast<unsigned>(c.attributes));
      Hold(files, r.bytes());
    }
    ReadExitInfo(door, files);
    EXPECT_EQ(door.PagePausing, c.pausing) << c.size << " " << c.attributes;
  }
}

TEST_F(ExitInfo, ReadFailuresLeaveTheRecordUnused) {
  // Fewer bytes than the layout needs, however they fell short: the record
  // is not used and not written back; PagePausing still follows the
  // attributes whenever the file opened.
  const Record large = Record(2363).Str(241, "LARGE NAME");
  Record base(1493);
  PutBase(base);
  // The faults lie inside the part each layout has to read: 300 and 475 within the 476 bytes of
  // kind 1, 2000 within the 2363 of kind 11. For kind 2 the first read ends at 476, so a cut at
  // 1000 hits only the second read, after the base fields were taken.
  const struct {
    const char* what;
    platform::MemoryFile file;
    std::string name;  // after the read: what the text file gave, or what the record did
    std::uint8_t pausing;
  } cases[] = {
      {"kind 1 cut short", platform::MemoryFile(Record(476).bytes()).ShortReadAt(300), "", 4},
      {"kind 1 read error", platform::MemoryFile(Record(476).bytes()).FailReadAt(475), "", 4},
      {"kind 11 read error", platform::MemoryFile(large.bytes()).FailReadAt(2000), "", 4},
      {"size unknown", platform::MemoryFile(large.bytes()).FailSize(), "", 4},
      // Kind 2 takes its base block before the second part is read.
      {"kind 2 cut after its base block", platform::MemoryFile(base.bytes()).ShortReadAt(1000),
       "JOHN SMITH", 4},
      {"does not open", platform::MemoryFile(base.bytes()).FailOpen(), "", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileSystem files;
    files.Add(Path(), c.file);
    DoorContext door = Fresh();
    door.PagePausing = 9;
    ReadExitInfo(door, files);
    EXPECT_EQ(door.ExitInfoRead, 0);
    // Checked together with the flag because the kind is set only for a record that was taken; the
    // later write picks its layout by it.
    EXPECT_EQ(door.InfoFileKind, kDoorSysFull);
    EXPECT_TRUE(door.ExitInfoRecord.empty());
    EXPECT_EQ(door.UserName, c.name);
    EXPECT_EQ(door.PagePausing, c.pausing);
    EXPECT_FALSE(WriteExitInfo(door));
  }

  // A file longer than its layout: the bytes behind the record are never
  // read, so a fault there does not matter.
  platform::MemoryFileSystem files;
  Record list(700);
  PutBase(list);
  // A file of 700 bytes is read as kind 8, whose single read ends at 644, so the fault at 650 is
  // never met.
  Hold(files, list.bytes()).FailReadAt(650);
  DoorContext door = Fresh();
  ReadExitInfo(door, files);
  EXPECT_EQ(door.ExitInfoRead, 1);
  EXPECT_EQ(door.InfoFileKind, kExitInfoList);
  EXPECT_EQ(door.UserName, "JOHN SMITH");
}

TEST_F(ExitInfo, AFileThatCannotBeUpdatedIsLeftAlone) {
  Record board(476);
  test::WriteFile(Path(), board.bytes());
  DoorContext door = Fresh();
  // The read has to succeed first. With ExitInfoRead set, the write gets past its early return and
  // fails only when it opens the path.
  ReadExitInfo(door);
  // A directory in its place since the read: it opens for update for nobody,
  // root included.
  ::unlink(Path().c_str());
  test::MakeDir(Path());
  door.TimeLeft = 1;
  EXPECT_FALSE(WriteExitInfo(door));
  EXPECT_EQ(platform::TypeOf(Path()), platform::FileType::kDirectory);
  // The failed write must leave no other entry beside the directory.
  EXPECT_EQ(test::Entries(dir_.path()), (std::set<std::string>{"EXITINFO.BBS"}));
  ::rmdir(Path().c_str());
  door = Fresh();
  // Now nothing stands at the path, so no record is read, and the write must return false without
  // creating a file.
  ReadExitInfo(door);
  EXPECT_FALSE(door.ExitInfoRead);
  EXPECT_FALSE(WriteExitInfo(door));
  EXPECT_EQ(test::Entries(dir_.path()).size(), 0u);
}

TEST_F(ExitInfo, FaultsMidWriteLeaveTheOldRecordWhole) {
  // The replacement is as long as the old file, 2400 bytes, since that exceeds the image's 2363.
  // Each budget below is short of that, the last by a single byte.
  Record board(2400);
  test::WriteFile(Path(), board.bytes());
  for (const std::size_t budget : {0u, 1u, 476u, 1493u, 2362u, 2399u}) {
    SCOPED_TRACE(budget);
    DoorContext door = Fresh();
    // Needed on each pass, because a failed write releases the image as well. The file is
    // unchanged, so the same record is there to be read again.
    ReadExitInfo(door);
    door.TimeLeft = 7;
    EXPECT_FALSE(WriteExitInfo(door, test::FailAfter(budget)));
    EXPECT_EQ(test::ReadFile(Path()), board.bytes());
    // When the write fails but the process lives on, its temporary file has to be gone too.
    EXPECT_EQ(test::Entries(dir_.path()), (std::set<std::string>{"EXITINFO.BBS"}));
  }
  // A killed process cannot remove its temporary file; the record itself is
  // still the board's.
  for (const std::size_t budget : {1u, 476u, 2362u, 2400u}) {
    SCOPED_TRACE(budget);
    // Runs in a child process because the kill ends whoever is writing. The child reads the record
    // itself, so the session in this process plays no part.
    const auto killed = test::RunInChild([&] {
      DoorContext child = Fresh();
      ReadExitInfo(child);
      child.TimeLeft = 7;
      WriteExitInfo(child, test::KillAfter(budget));
    });
    // Makes sure that the child was really cut off. Had it ended normally, the file comparison
    // would say nothing about a kill in the middle of a write.
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(test::ReadFile(Path()), board.bytes());
  }
}

}  // namespace
}  // namespace doorenv
