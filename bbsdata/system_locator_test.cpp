/*
 * Checks ReadSystemLocator against files built byte by byte: one helper makes the 81 bytes that
 * name the main directory, the other a system record with a chosen count. Most cases run on a file
 * system in memory, where opens and reads can be made to fail or fall short; those about
 * separators and file permissions use a real temporary directory. Each case looks at both the
 * returned flag and the count left in the locator, since a false result may still come with a
 * usable count.
 */
#include "bbsdata/system_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::MemoryFile;
using platform::MemoryFileSystem;
using platform::test::TempDir;
using platform::test::WriteFile;

// The NUL padding makes the file exactly 81 bytes, the only length ReadSystemLocator accepts, and
// ends the text for MainDir().
std::string MainDirFile(std::string_view text) {
  std::string bytes(text);
  bytes.resize(kMainDirBytes, '\0');
  return bytes;
}

// A size below the full record cuts the file short, and the bounds checks keep the writes inside
// it: 96 bytes hold only the count's low byte at offset 95, 97 hold both, 90 neither.
std::string SystemRecord(std::uint8_t low, std::uint8_t high, std::size_t size = 256) {
  std::string bytes(size, '\0');
  if (size > kNodeCountOffset) bytes[kNodeCountOffset] = static_cast<char>(low);
  if (size > kNodeCountOffset + 1) bytes[kNodeCountOffset + 1] = static_cast<char>(high);
  return bytes;
}

// The count is a signed 16-bit word, low byte first: 0x00, 0x01 gives 0 | 1 << 8 = 256, and 0xFF,
// 0xFF gives 65535, which becomes -1 as an int16_t.
TEST(SystemLocator, NodeCountWords) {
  struct Case {
    std::uint8_t low, high;
    std::int16_t want;
  } const cases[] = {{0x08, 0x00, 8}, {0x00, 0x01, 256}, {0xFF, 0xFF, -1}};
  MemoryFileSystem files;
  files.Add("C:\\BBS\\SYSDAT2.DAT", MainDirFile("C:\\MAIN\\"));
  for (const auto& c : cases) {
    files.Add("C:\\MAIN\\SYSDAT1.DAT", SystemRecord(c.low, c.high));
    // A new locator each round, so a count left from the round before cannot pass for this one's.
    SystemLocator locator;
    EXPECT_TRUE(ReadSystemLocator(locator, "C:\\BBS", files));
    EXPECT_EQ(locator.NodeCount, c.want);
    EXPECT_EQ(locator.MainDir(), "C:\\MAIN\\");
  }
}

TEST(SystemLocator, BbsDirWithOrWithoutFinalSeparator) {
  TempDir dir;
  // The directory names itself as the main one, so both files lie side by side. The final "/" is
  // needed because the file name is appended to this text as it stands.
  WriteFile(dir / "SYSDAT2.DAT", MainDirFile(dir.path() + "/"));
  WriteFile(dir / "SYSDAT1.DAT", SystemRecord(3, 0));
  for (const std::string& bbsDir : {dir.path(), dir.path() + "/", dir.path() + "\\"}) {
    SystemLocator locator;
    EXPECT_TRUE(ReadSystemLocator(locator, bbsDir)) << bbsDir;
    EXPECT_EQ(locator.NodeCount, 3) << bbsDir;
  }
}

// Pins down what is kept on failure: a short system record still gives the count bytes it reached,
// while a failed read or open leaves the count at 0. Unless all 81 bytes of SYSDAT2.DAT arrive,
// the system record is not looked at.
TEST(SystemLocator, ShortMissingAndFailingFiles) {
  // Has no final separator, so the cases add one where they want the record found. Without it the
  // path asked for is C:\BBS\MAINSYSDAT1.DAT, which does not exist.
  const std::string main = "C:\\BBS\\MAIN";
  const MemoryFile none = MemoryFile().FailOpen();  // stands for a file that is not there
  struct Case {
    const char* what;
    MemoryFile sysdat2;
    MemoryFile sysdat1;
    bool whole;
    std::int16_t nodeCount;
  } const cases[] = {
      {"record of 96 bytes gives the low byte", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(0x34, 0x12, 96)), false, 0x34},
      {"record of 97 bytes gives the word", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(0x34, 0x12, 97)), false, 0x1234},
      {"record ending before the count", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(9, 0, 90)), false, 0},
      {"no SYSDAT1.DAT", MemoryFile(MainDirFile(main + "/")), none, false, 0},
      {"SYSDAT2.DAT short", MemoryFile(std::string(80, 'x')), MemoryFile(SystemRecord(5, 0)), false,
       0},
      {"main directory without final separator", MemoryFile(MainDirFile(main)),
       MemoryFile(SystemRecord(5, 0)), false, 0},
      {"81 bytes without NUL", MemoryFile(std::string(81, 'a')), MemoryFile(SystemRecord(5, 0)),
       false, 0},
      // A read that falls short is a short file, one that fails a missing one.
      {"SYSDAT1.DAT read cut after the count", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(0x34, 0x12)).ShortReadAt(97), false, 0x1234},
      {"SYSDAT1.DAT read cut inside the count", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(0x34, 0x12)).ShortReadAt(96), false, 0x34},
      {"SYSDAT1.DAT read fails", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(0x34, 0x12)).FailReadAt(200), false, 0},
      {"SYSDAT2.DAT read cut", MemoryFile(MainDirFile(main + "/")).ShortReadAt(40),
       MemoryFile(SystemRecord(5, 0)), false, 0},
      {"SYSDAT2.DAT read fails", MemoryFile(MainDirFile(main + "/")).FailReadAt(80),
       MemoryFile(SystemRecord(5, 0)), false, 0},
      {"SYSDAT1.DAT refused", MemoryFile(MainDirFile(main + "/")),
       MemoryFile(SystemRecord(5, 0)).FailOpen(), false, 0},
      {"SYSDAT2.DAT refused", MemoryFile(MainDirFile(main + "/")).FailOpen(),
       MemoryFile(SystemRecord(5, 0)), false, 0},
      {"both whole", MemoryFile(MainDirFile(main + "/")), MemoryFile(SystemRecord(5, 0)), true, 5},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    files.Add("C:\\BBS\\SYSDAT2.DAT", c.sysdat2);
    // Stored with a backslash although the cases name the directory with "/": the lookup relies on
    // both separators meaning the same.
    files.Add(main + "\\SYSDAT1.DAT", c.sysdat1);
    SystemLocator locator;
    EXPECT_EQ(ReadSystemLocator(locator, "C:\\BBS", files), c.whole) << c.what;
    EXPECT_EQ(locator.NodeCount, c.nodeCount) << c.what;
  }
}

TEST(SystemLocator, ReadOnlyFilesStillRead) {
  TempDir dir;
  WriteFile(dir / "SYSDAT2.DAT", MainDirFile(dir.path() + "/"));
  WriteFile(dir / "SYSDAT1.DAT", SystemRecord(4, 0));
  // Mode 0444 takes the write permission from the owner too, so for an ordinary user an open that
  // also asked for writing would be refused.
  chmod((dir / "SYSDAT2.DAT").c_str(), 0444);
  chmod((dir / "SYSDAT1.DAT").c_str(), 0444);
  SystemLocator locator;
  EXPECT_TRUE(ReadSystemLocator(locator, dir.path()));
  EXPECT_EQ(locator.NodeCount, 4);
}

}  // namespace
}  // namespace bbsdata
