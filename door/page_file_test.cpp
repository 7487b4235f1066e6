#include "door/page_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "door/page_rewrite.h"
#include "platform/memory_file.h"
#include "platform/record_lock.h"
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
    EXPECT_EQ(pages->rest.has_value(), c.kept) << c.what;
  }
  // From the CR after the first line feed up to the Ctrl-Z.
  const std::string file = "A says: x\r\n\rB says: y\r\n\r\x1a";
  const auto rest = ReadPendingPages(platform::MemoryFile(file))->rest;
  ASSERT_TRUE(rest);
  EXPECT_EQ(file.substr(rest->begin, rest->end - rest->begin), "\rB says: y\r\n\r");
  // Without a Ctrl-Z, up to the end; a page line longer than the read is
  // passed over whole.
  const std::string longFirst = std::string(300, 'x') + "\nB says: y\r\n\r";
  const auto longRest = ReadPendingPages(platform::MemoryFile(longFirst))->rest;
  ASSERT_TRUE(longRest);
  EXPECT_EQ(longRest->begin, 301u);
  EXPECT_EQ(longRest->end, longFirst.size());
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

// Nothing but a plain page file of its own is used: whatever stands in its
// place is left exactly as it is, and the page is not delivered.
TEST_F(PageFileTest, NothingButAPlainFileIsUsed) {
  const std::string target = dir_ / "victim.sh";
  const std::string before = "#!/bin/sh\nexit 0\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } const cases[] = {
      {"a symbolic link",
       [&](const std::string& p) { ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0); }},
      {"a link to nothing",
       [&](const std::string& p) { ASSERT_EQ(symlink((dir_ / "new").c_str(), p.c_str()), 0); }},
      {"a hard link", [&](const std::string& p) { ASSERT_EQ(link(target.c_str(), p.c_str()), 0); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
      {"a directory", [](const std::string& p) { MakeDir(p); }},
  };
  for (const auto& c : cases) {
    WriteFile(target, before);
    const std::string page = HostPage("PAGE.002");
    c.make(page);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WritePage(dir_.path(), 2, "Eve", ";touch /tmp/x;#     ")) << c.what;
    EXPECT_EQ(ShowPendingPage(dir_.path(), 2), std::nullopt) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
    EXPECT_EQ(ReadFile(target), before) << c.what;
    EXPECT_NE(access((dir_ / "new").c_str(), F_OK), 0) << c.what;
    struct stat st {};
    EXPECT_EQ(lstat(page.c_str(), &st), 0) << c.what << " was removed";
    if (S_ISDIR(st.st_mode)) {
      rmdir(page.c_str());
    } else {
      unlink(page.c_str());
    }
  }
}

TEST_F(PageFileTest, TheLineForAPageNotDelivered) {
  EXPECT_EQ(PageNotDeliveredText(3), "Your page to node 3 could not be delivered.");
}

// The pages after the first are rewritten into the page file itself: its
// inode, permissions and owner stay, and nothing is left beside it.
TEST_F(PageFileTest, LaterPagesStayInTheSameFile) {
  WriteFile(HostPage("PAGE.003"), "A says: 1\r\n\rB says: 2\r\n\r");
  chmod(HostPage("PAGE.003").c_str(), 0662);
  struct stat before {};
  ASSERT_EQ(stat(HostPage("PAGE.003").c_str(), &before), 0);
  EXPECT_EQ(ShowPendingPage(dir_.path(), 3), "A says: 1");
  EXPECT_EQ(ReadFile(HostPage("PAGE.003")), "\rB says: 2\r\n\r");
  struct stat st {};
  ASSERT_EQ(stat(HostPage("PAGE.003").c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before.st_ino);
  EXPECT_EQ(st.st_mode & 07777, 0662u);
  EXPECT_EQ(platform::test::Entries(dir_ / "MWORK"), std::set<std::string>{"PAGE.003"});
}

// Where no side file can be made (a page directory this user may not
// write: root may, so as root the side file is used), the later pages are
// still kept, moved to the front of the same file.
TEST_F(PageFileTest, LaterPagesAreKeptWhereNoSideFileCanBeMade) {
  WriteFile(HostPage("PAGE.003"), "A says: 1\r\n\rB says: 2\r\n\rC says: 3\r\n\r");
  chmod(HostPage("PAGE.003").c_str(), 0666);
  chmod((dir_ / "MWORK").c_str(), 0555);
  EXPECT_EQ(ShowPendingPage(dir_.path(), 3), "A says: 1");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 3), "B says: 2");
  EXPECT_EQ(ReadFile(HostPage("PAGE.003")), "\rC says: 3\r\n\r");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 3), "C says: 3");
  EXPECT_EQ(ReadFile(HostPage("PAGE.003")), "");  // emptied where it cannot be removed
  chmod((dir_ / "MWORK").c_str(), 0755);
  EXPECT_EQ(platform::test::Entries(dir_ / "MWORK").size(), platform::test::IsRoot() ? 0u : 1u);
}

// A second NFS client's stale view, stood in for here: a writer that opened
// the page file before the reader took a page, and then takes the lock on
// the file it holds and appends without looking at the name again (its
// client answers the name from its cache). Replacing the page file by a
// new one would take that page into a file without a name.
TEST_F(PageFileTest, AWriterHoldingTheFileFromBeforeLosesNoPage) {
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Ann", "one     "));
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Bob", "two     "));
  auto stale =
      platform::File::OpenPlain(PagePath(2), platform::Access::kAppend, platform::Share::kDenyNone);
  ASSERT_TRUE(stale);
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Ann says: one     ");
  {
    auto lock = platform::RangeLock::Take(*stale, 0, 0, platform::LockKind::kExclusive,
                                          std::chrono::milliseconds(500));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(stale->WriteAll("Cy says: three     \r\n\r"));
  }
  stale.reset();
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Bob says: two     ");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Cy says: three     ");
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), std::nullopt);
}

// The last page taken retires the file: a writer that was waiting on it
// reads so in the file itself, whatever its client says of the name, and
// its page goes to a new file.
TEST_F(PageFileTest, AWriterWaitingOnARetiredFileStartsAgain) {
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Ann", "one     "));
  auto stale =
      platform::File::OpenPlain(PagePath(2), platform::Access::kAppend, platform::Share::kDenyNone);
  ASSERT_TRUE(stale);
  EXPECT_FALSE(IsRetired(*stale));
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Ann says: one     ");
  EXPECT_TRUE(IsRetired(*stale));
  EXPECT_NE(access(HostPage("PAGE.002").c_str(), F_OK), 0);
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Bob", "two     "));
  auto now =
      platform::File::OpenPlain(PagePath(2), platform::Access::kRead, platform::Share::kDenyNone);
  ASSERT_TRUE(now);
  EXPECT_FALSE(IsRetired(*now));
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), "Bob says: two     ");
  // The retirement text in a file still under its name was put there by
  // someone else: the file holds no pages and is used, without a wait.
  const std::string planted = "\x1aLKP-RETIRED\x1a";
  WriteFile(HostPage("PAGE.002"), planted + "junk");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WritePage(dir_.path(), 2, "Cy", "three     "));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(ReadFile(HostPage("PAGE.002")), "Cy says: three     \r\n\r");
  WriteFile(HostPage("PAGE.002"), planted);
  EXPECT_EQ(ShowPendingPage(dir_.path(), 2), std::nullopt);
  EXPECT_NE(access(HostPage("PAGE.002").c_str(), F_OK), 0);
}

// What a reader killed during a rewrite leaves, and what the next node to
// take the lock makes of it before it adds its page.
TEST_F(PageFileTest, ARewriteCutOffIsFinishedOrUndone) {
  const std::string pages = "A says: 1\r\n\rB says: 2\r\n\r";
  const std::string rest = "\rB says: 2\r\n\r";
  const std::string added = "Cy says: 3     \r\n\r";
  const std::string mark = "\x1aLKP-REST Ab12Cd 00000000000000000013 00000000000000000024\x1a";
  const std::string side = HostPage("PAGE.002.lkp-Ab12Cd");
  struct Case {
    const char* what;
    std::string page;
    std::optional<std::string> side;
    std::optional<std::string> after;  // nothing: the page is refused, the file kept
  } const cases[] = {
      {"a mark cut short", pages + mark.substr(0, 7), std::nullopt, pages + added},
      {"a lone Ctrl-Z at the end", pages + "\x1a", std::nullopt, pages + added},
      {"a whole mark, the front not yet copied", pages + mark, rest, rest + added},
      {"a whole mark, the front half copied", rest.substr(0, 7) + pages.substr(7) + mark, rest,
       rest + added},
      {"a whole mark without its side file", pages + mark, std::nullopt, std::nullopt},
      {"a whole mark whose side file is short", pages + mark, rest.substr(3), std::nullopt},
      {"a mark whose old length is not the file's", "x" + pages + mark, rest,
       "x" + pages + mark + added},
  };
  for (const auto& c : cases) {
    WriteFile(HostPage("PAGE.002"), c.page);
    unlink(side.c_str());
    if (c.side) WriteFile(side, *c.side);
    EXPECT_EQ(WritePage(dir_.path(), 2, "Cy", "3     "), c.after.has_value()) << c.what;
    EXPECT_EQ(ReadFile(HostPage("PAGE.002")), c.after.value_or(c.page)) << c.what;
    if (c.after && c.side && *c.after == rest + added) {
      EXPECT_NE(access(side.c_str(), F_OK), 0) << c.what << ": the side file stayed";
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // its shadow memory needs more than the limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the body in a child limited to 1 GiB of address space; its status.
int InLittleMemory(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{1ul << 30, 1ul << 30};
    if (!kAddressSanitizer && setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A page file of 64 GiB that holds almost nothing: the first page is shown
// and the rest kept, in bounded memory and without reading the holes.
TEST_F(PageFileTest, AHugeSparsePageFile) {
  constexpr off_t kSize = off_t{64} << 30;
  struct Case {
    const char* what;
    std::string head;
    std::optional<std::string> shown;
    bool kept;
  } const cases[] = {
      {"a page, then a hole", "A says: hi\r\n\r", "A says: hi", true},
      {"nothing but a hole", "", std::string(98, '\0'), false},
      {"a long line, then a hole", std::string(500, 'x'), std::string(98, 'x'), false},
  };
  for (const auto& c : cases) {
    const std::string page = HostPage("PAGE.001");
    WriteFile(page, c.head);
    ASSERT_EQ(truncate(page.c_str(), kSize), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(InLittleMemory([&] { return ShowPendingPage(dir_.path(), 1) == c.shown ? 0 : 1; }), 0)
        << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    struct stat st {};
    EXPECT_EQ(stat(page.c_str(), &st) == 0, c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(st.st_size, kSize - off_t(c.head.size()) + 1) << c.what;  // from the last CR on
      EXPECT_LT(st.st_blocks * 512, 1 << 20) << c.what << ": the hole was written out";
      unlink(page.c_str());
    }
  }
}

// A reader killed at any moment while it keeps the later pages: the next
// node to take the lock finds the old file whole (its first page shown
// again) or the later pages whole, never a mixture, with its own page after
// them.
TEST_F(PageFileTest, AReaderKilledAnywhereLeavesWholePages) {
  std::string pages;
  for (int i = 0; pages.size() < 3'000'000; ++i) {
    pages += "Sender " + std::to_string(i) + " says: message number " + std::to_string(i) +
             "     \r\n\r";
  }
  const std::string page = HostPage("PAGE.004");
  const std::string first = pages.substr(0, pages.find('\n') + 1);
  const std::string after = pages.substr(first.size());
  const std::string added = "Z says: after the kill     \r\n\r";
  // Kills spread over the time one whole run takes.
  auto run = [&] {
    const pid_t child = fork();
    if (child == 0) {
      ShowPendingPage(dir_.path(), 4);
      _exit(0);
    }
    return child;
  };
  WriteFile(page, pages);
  const auto start = std::chrono::steady_clock::now();
  waitpid(run(), nullptr, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(4);
  int killed = 0;
  int taken = 0;
  for (int round = 0; round < 40; ++round) {
    WriteFile(page, pages);
    const pid_t child = run();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() + 1)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    ASSERT_TRUE(WritePage(dir_.path(), 4, "Z", "after the kill     ")) << "round " << round;
    const std::string left = ReadFile(page);
    EXPECT_TRUE(left == pages + added || left == after + added)
        << "round " << round << ": " << left.size() << " bytes, a garbled page file";
    if (left == after + added) ++taken;
    for (const std::string& name : platform::test::Entries(dir_ / "MWORK")) {
      EXPECT_TRUE(name == "PAGE.004" || name.starts_with("PAGE.004.lkp-")) << name;
    }
  }
  EXPECT_GT(killed, 0);
  std::printf("%d of 40 readers killed, %d after their first page was taken\n", killed, taken);
  // The next reader shows the first page and removes the side files left.
  EXPECT_TRUE(ShowPendingPage(dir_.path(), 4));
  EXPECT_EQ(platform::test::Entries(dir_ / "MWORK"), std::set<std::string>{"PAGE.004"});
}

// A full disk: the page goes whole or not at all, and no empty page file is
// left where there was none.
TEST_F(PageFileTest, AFullDiskTakesThePageBack) {
  if (!platform::test::IsRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string mwork = dir_ / "MWORK";
  if (mount("tmpfs", mwork.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs was refused";
  }
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mwork};
  // Fill it up, leaving 100 bytes of the last page free.
  const std::string earlier(4096 - 100, 'e');
  WriteFile(HostPage("PAGE.003"), earlier);
  std::string filler(4096, 'f');
  for (int i = 0;; ++i) {
    const int fd = open((mwork + "/filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
    const bool full = write(fd, filler.data(), filler.size()) < ssize_t(filler.size());
    close(fd);
    if (full) break;
  }
  EXPECT_FALSE(WritePage(dir_.path(), 3, std::string(150, 'S'), "cut short     "));
  const std::string left = ReadFile(HostPage("PAGE.003"));
  EXPECT_TRUE(left == earlier) << left.size() << " bytes instead of " << earlier.size();
  EXPECT_FALSE(WritePage(dir_.path(), 5, std::string(5000, 'S'), "none     "));
  EXPECT_NE(access(HostPage("PAGE.005").c_str(), F_OK), 0) << "an empty page file was left";
  // A page that fits still goes.
  EXPECT_TRUE(WritePage(dir_.path(), 3, "Ann", "fits     "));
  EXPECT_EQ(ReadFile(HostPage("PAGE.003")), earlier + "Ann says: fits     \r\n\r");
}

}  // namespace
}  // namespace door
