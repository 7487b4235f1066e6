#include "bbsdata/system_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::TempDir;
using platform::test::WriteFile;

std::string MainDirFile(std::string_view text) {
  std::string bytes(text);
  bytes.resize(kMainDirBytes, '\0');
  return bytes;
}

std::string SystemRecord(std::uint8_t low, std::uint8_t high, std::size_t size = 256) {
  std::string bytes(size, '\0');
  if (size > kNodeCountOffset) bytes[kNodeCountOffset] = static_cast<char>(low);
  if (size > kNodeCountOffset + 1) bytes[kNodeCountOffset + 1] = static_cast<char>(high);
  return bytes;
}

TEST(SystemLocator, NodeCountWords) {
  struct Case {
    std::uint8_t low, high;
    std::int16_t want;
  } const cases[] = {{0x08, 0x00, 8}, {0x00, 0x01, 256}, {0xFF, 0xFF, -1}};
  TempDir dir;
  WriteFile(dir / "SYSDAT2.DAT", MainDirFile(dir.path() + "/"));
  for (const auto& c : cases) {
    WriteFile(dir / "SYSDAT1.DAT", SystemRecord(c.low, c.high));
    SystemLocator locator;
    EXPECT_TRUE(ReadSystemLocator(locator, dir.path()));
    EXPECT_EQ(locator.NodeCount, c.want);
    EXPECT_EQ(locator.MainDir(), dir.path() + "/");
  }
}

TEST(SystemLocator, BbsDirWithOrWithoutFinalSeparator) {
  TempDir dir;
  WriteFile(dir / "SYSDAT2.DAT", MainDirFile(dir.path() + "/"));
  WriteFile(dir / "SYSDAT1.DAT", SystemRecord(3, 0));
  for (const std::string& bbsDir : {dir.path(), dir.path() + "/", dir.path() + "\\"}) {
    SystemLocator locator;
    EXPECT_TRUE(ReadSystemLocator(locator, bbsDir)) << bbsDir;
    EXPECT_EQ(locator.NodeCount, 3) << bbsDir;
  }
}

TEST(SystemLocator, ShortAndMissingFiles) {
  TempDir dir;
  MakeDir(dir / "main");
  const std::string main = dir / "main";
  struct Case {
    const char* what;
    std::string sysdat2;  // empty: no file
    std::string sysdat1;
    bool whole;
    std::int16_t nodeCount;
  } const cases[] = {
      {"record of 96 bytes gives the low byte", MainDirFile(main + "/"),
       SystemRecord(0x34, 0x12, 96), false, 0x34},
      {"record of 97 bytes gives the word", MainDirFile(main + "/"), SystemRecord(0x34, 0x12, 97),
       false, 0x1234},
      {"record ending before the count", MainDirFile(main + "/"), SystemRecord(9, 0, 90), false, 0},
      {"no SYSDAT1.DAT", MainDirFile(main + "/"), "", false, 0},
      {"SYSDAT2.DAT short", std::string(80, 'x'), SystemRecord(5, 0), false, 0},
      {"main directory without final separator", MainDirFile(main), SystemRecord(5, 0), false, 0},
      {"81 bytes without NUL", std::string(81, 'a'), SystemRecord(5, 0), false, 0},
  };
  for (const auto& c : cases) {
    std::remove((dir / "SYSDAT2.DAT").c_str());
    std::remove((main + "/SYSDAT1.DAT").c_str());
    if (!c.sysdat2.empty()) WriteFile(dir / "SYSDAT2.DAT", c.sysdat2);
    if (!c.sysdat1.empty()) WriteFile(main + "/SYSDAT1.DAT", c.sysdat1);
    SystemLocator locator;
    EXPECT_EQ(ReadSystemLocator(locator, dir.path()), c.whole) << c.what;
    EXPECT_EQ(locator.NodeCount, c.nodeCount) << c.what;
  }
}

TEST(SystemLocator, ReadOnlyFilesStillRead) {
  TempDir dir;
  WriteFile(dir / "SYSDAT2.DAT", MainDirFile(dir.path() + "/"));
  WriteFile(dir / "SYSDAT1.DAT", SystemRecord(4, 0));
  chmod((dir / "SYSDAT2.DAT").c_str(), 0444);
  chmod((dir / "SYSDAT1.DAT").c_str(), 0444);
  SystemLocator locator;
  EXPECT_TRUE(ReadSystemLocator(locator, dir.path()));
  EXPECT_EQ(locator.NodeCount, 4);
}

}  // namespace
}  // namespace bbsdata
