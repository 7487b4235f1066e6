#include "door/page_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/memory_file.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

class PageFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDir(dir_ / "MWORK"); }
  std::string PagePath(int node) const { return PageFilePath(dir_.path(), node); }
  std::string HostPage(const char* name) const { return dir_ / (std::string("MWORK/") + name); }
  TempDir dir_;
};

TEST_F(PageFileTest, FileNames) {
  EXPECT_EQ(PageFilePath("C:\\BBS", 3), "C:\\BBS\\MWORK\\PAGE.003");
  EXPECT_EQ(PageFilePath("C:\\BBS", 12), "C:\\BBS\\MWORK\\PAGE.012");
  EXPECT_EQ(PageFilePath("C:\\BBS", 1234), "C:\\BBS\\MWORK\\PAGE.1234");
}

TEST_F(PageFileTest, WrittenBytes) {
  ASSERT_TRUE(WritePage(dir_.path(), 3, "John Smith", "hi     "));
  ASSERT_TRUE(WritePage(dir_.path(), 3, "", "     "));
  EXPECT_EQ(ReadFile(HostPage("PAGE.003")), "John Smith says: hi     \r\n\r says:      \r\n\r");
}

TEST_F(PageFileTest, FirstPageShownLaterOnesKept) {
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Ann", "one     "));
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Bob", "two     "));
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Ann says: one     ");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Bob says: two     ");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), std::nullopt);
  EXPECT_EQ(platform::test::ReadFile(HostPage("PAGE.002")), "");
  EXPECT_NE(access(HostPage("PAGE.002").c_str(), F_OK), 0);
}

TEST(PendingPages, ReadingRules) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::string> shown;
    bool kept;
  } const cases[] = {
      {"a first line over 99 characters is cut to 98", std::string(120, 'x') + "\r\n\r",
       std::string(98, 'x'), false},
      {"carriage returns dropped", "A\r says: x\r\n\r", "A says: x", false},
      {"no line feed: the last character goes", "Ann says: hi", "Ann says: h", false},
      {"an empty file shows nothing", "", std::nullopt, false},
      {"blank lines after the page are no pages", "A says: x\r\n\r\n\r\n", "A says: x", false},
      {"Ctrl-Z ends the pages",
       "a\r\n\r\x1a"
       "B says: x\r\n\r",
       "a", false},
      {"a later page is kept from the CR after the first line feed on",
       "A says: x\r\n\rB says: y\r\n\r\x1a", "A says: x", true},
  };
  for (const auto& c : cases) {
    const auto pages = ReadPendingPages(platform::MemoryFile(c.file));
    ASSERT_TRUE(pages) << c.what;
    EXPECT_EQ(pages->first, c.shown) << c.what;
    EXPECT_EQ(!pages->rest.empty(), c.kept) << c.what;
  }
  EXPECT_EQ(ReadPendingPages(platform::MemoryFile("A says: x\r\n\rB says: y\r\n\r\x1a"))->rest,
            "\rB says: y\r\n\r");
}

TEST(PendingPages, AFileThatCannotBeReadIsNoEmptyOne) {
  // Its pages must not be removed unseen: nothing comes back, so the file
  // stays as it is.
  const std::string pages = "A says: x\r\n\rB says: y\r\n\r";
  EXPECT_FALSE(ReadPendingPages(platform::MemoryFile(pages).FailReadAt(0)));
  EXPECT_FALSE(ReadPendingPages(platform::MemoryFile(pages).FailReadAt(20)));
  EXPECT_FALSE(ReadPendingPages(platform::MemoryFile(pages).FailSize()));
}

TEST_F(PageFileTest, FoundWhateverItsLetterCase) {
  WriteFile(HostPage("page.005"), "Low says: x\r\n\r");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 5), "Low says: x");
}

TEST_F(PageFileTest, NoDirectoryOrNoFile) {
  EXPECT_EQ(ShowPendingPage(dir_.path(), 7), std::nullopt);
  EXPECT_FALSE(WritePage(dir_ / "missing", 7, "A", "b     "));
}

TEST_F(PageFileTest, WriterWaitsForALockedFile) {
  WriteFile(HostPage("PAGE.006"), "");
  auto holder =
      platform::File::Open(PagePath(6), platform::Access::kReadWrite, platform::Share::kCompat);
  ASSERT_TRUE(holder);
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  EXPECT_TRUE(WritePage(dir_.path(), 6, "Ann", "waited     "));
  release.join();
  EXPECT_EQ(ShowPendingPage(dir_.path(), 6), "Ann says: waited     ");
}

TEST_F(PageFileTest, WriterGivesUpOnALockThatStays) {
  WriteFile(HostPage("PAGE.006"), "");
  auto holder =
      platform::File::Open(PagePath(6), platform::Access::kReadWrite, platform::Share::kCompat);
  ASSERT_TRUE(holder);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WritePage(dir_.path(), 6, "Ann", "lost     "));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace door
