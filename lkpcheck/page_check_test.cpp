/*
 * Runs CountPages on byte strings and CheckPages on real directories built in a TempDir, then
 * looks for expected phrases in the report. The directory tests follow one pattern: build
 * node1/MWORK, place files in it, call CheckPages with a fresh Report, and match its text or its
 * problems. Three of them read bytes back at the end to show that checking changed nothing. The
 * last test checks in a child process, so that a limit on address space does not touch the test
 * runner.
 */
#include "lkpcheck/page_check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

TEST(PageCheckTest, CountsPagesAsTheDoorReadsThem) {
  // The \x1a literal stands apart from the B after it because a hex escape takes in every hex
  // digit that follows, and B is one. With that byte in place the second page is not counted, so
  // pages is 1 where the row before it has 2.
  struct Case {
    const char* what;
    std::string bytes;
    int pages;
    std::string first;
  } const cases[] = {
      {"none", "", 0, ""},
      {"one page", "Sam says: hi     \r\n\r", 1, "Sam says: hi     "},
      {"two pages", "A says: x\r\n\rB says: y\r\n\r", 2, "A says: x"},
      {"Ctrl-Z ends the file",
       "A says: x\r\n\r\x1a"
       "B says: y\r\n\r",
       1, "A says: x"},
      {"a long first page is cut", std::string(120, 'p') + "\n", 1, std::string(98, 'p')},
  };
  for (const auto& c : cases) {
    const PageCount count = CountPages(c.bytes);
    EXPECT_EQ(count.pages, c.pages) << c.what;
    EXPECT_EQ(count.first, c.first) << c.what;
  }
}

TEST(PageCheckTest, ListsPagesAndLeavesThemWhereTheyAre) {
  TempDir dir;
  Report missing;
  CheckPages(missing, dir / "node1", 1, 3);
  EXPECT_EQ(ProblemsWith(missing, "does not exist", "create it"), 1);

  MakeDir(dir / "node1");
  MakeDir(dir / "node1/MWORK");
  const std::string page = "Bob says: hello     \r\n\rAnn says: hi     \r\n\r";
  WriteFile(dir / "node1/MWORK/PAGE.002", page);
  // The two names differ in case and both must be listed. Node 12 lies above the node count of 3
  // passed below, and that alone must raise no warning.
  WriteFile(dir / "node1/MWORK/page.012", "Cy says: x\r\n\r");
  Report report;
  CheckPages(report, dir / "node1", 2, 3);
  const std::string text = report.Text();
  EXPECT_NE(text.find("PAGE.002: 2 pages for node 2, first \"Bob says: hello     \"; the door "
                      "shows the first one to this caller"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("page.012: 1 page for node 12"), std::string::npos) << text;
  EXPECT_EQ(report.Warnings(), 0) << text;
  EXPECT_EQ(ReadFile(dir / "node1/MWORK/PAGE.002"), page);
}

// Anything but a plain page file is named as a problem, with what to do, and
// never read: a link to a secret is neither shown nor cut.
TEST(PageCheckTest, LinksAndSpecialFilesAreNamedAndNotRead) {
  TempDir dir;
  MakeDir(dir / "node1");
  MakeDir(dir / "node1/MWORK");
  const std::string secret = "root:$6$salt$hash:19000:0:99999:7:::\n";
  WriteFile(dir / "shadow", secret);
  const std::string mwork = dir / "node1/MWORK/";
  ASSERT_EQ(symlink((dir / "shadow").c_str(), (mwork + "PAGE.001").c_str()), 0);
  // A hard link is a regular file like any other; only its link count of 2 gives it away. It
  // shares its bytes with shadow, so a rewrite through this name would change shadow too.
  ASSERT_EQ(link((dir / "shadow").c_str(), (mwork + "PAGE.002").c_str()), 0);
  // A plain open of a FIFO for reading blocks until a writer comes, and none does here, so a check
  // that opened it that way would hang.
  ASSERT_EQ(mkfifo((mwork + "PAGE.003").c_str(), 0666), 0);
  MakeDir(mwork + "PAGE.004");
  Report report;
  CheckPages(report, dir / "node1", 1, 4);
  const std::string text = report.Text();
  EXPECT_EQ(text.find("root:"), std::string::npos) << text;
  for (const char* what : {"PAGE.001 is a symbolic link to", "PAGE.002 has 2 names (hard links)",
                           "PAGE.003 is a FIFO", "PAGE.004 is a directory"}) {
    EXPECT_EQ(ProblemsWith(report, what, "are not delivered", "remove it"), 1) << what << "\n"
                                                                               << text;
  }
  EXPECT_EQ(ReadFile(dir / "shadow"), secret);
}

// A rewrite a killed reader left half-done: the pages are counted from the
// side file that holds them, and a side file gone is a problem named.
TEST(PageCheckTest, ARewriteLeftHalfDoneIsCountedFromItsSideFile) {
  TempDir dir;
  MakeDir(dir / "node1");
  MakeDir(dir / "node1/MWORK");
  const std::string mwork = dir / "node1/MWORK/";
  // "A says: 1", "B says: 2" with the later page half copied over the front.
  const std::string garbled = "\rB says 1\r\n\rB says: 2\r\n\r";
  // Ab12Cd is also the suffix of the side file written below. That file is 13 bytes long and
  // garbled is 24, the same values as the two numbers here.
  const std::string mark = "\x1aLKP-REST Ab12Cd 00000000000000000013 00000000000000000024\x1a";
  WriteFile(mwork + "PAGE.002", garbled + mark);
  WriteFile(mwork + "PAGE.002.lkp-Ab12Cd", "\rB says: 2\r\n\r");
  Report report;
  CheckPages(report, dir / "node1", 1, 3);
  const std::string text = report.Text();
  EXPECT_NE(text.find("PAGE.002: a reader was stopped while it kept the later pages; the next "
                      "door to open it, on any node, finishes that from"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PAGE.002: 1 page for node 2, first \"B says: 2\""), std::string::npos)
      << text;
  EXPECT_EQ(report.Warnings(), 0) << text;
  // PAGE.002 still carries its mark, but the pages it points to are gone, so what was an info line
  // must now become a problem.
  unlink((mwork + "PAGE.002.lkp-Ab12Cd").c_str());
  Report gone;
  CheckPages(gone, dir / "node1", 1, 3);
  EXPECT_EQ(ProblemsWith(gone, "PAGE.002: a reader was stopped", "is missing",
                         "until PAGE.002 is removed"),
            1)
      << gone.Text();
  EXPECT_EQ(ReadFile(mwork + "PAGE.002"), garbled + mark);
}

// A page file of 64 GiB that holds one page is counted in bounded memory.
TEST(PageCheckTest, AHugeSparsePageFile) {
  TempDir dir;
  MakeDir(dir / "node1");
  MakeDir(dir / "node1/MWORK");
  const std::string page = dir / "node1/MWORK/PAGE.002";
  WriteFile(page, "Bob says: hi     \r\n\r");
  // Extending the file this way leaves a hole that reads as zero bytes and takes almost no disk
  // space. The count expected below is 2: the written line, and the zeros after it as one more.
  ASSERT_EQ(truncate(page.c_str(), off_t{64} << 30), 0);
  const pid_t child = fork();
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    // With 1 GiB of address space a 64 GiB file can be neither loaded nor mapped whole.
    // AddressSanitizer reserves far more than that for itself, so the limit is left out there.
    const rlimit limit{1ul << 30, 1ul << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    Report report;
    CheckPages(report, dir / "node1", 1, 3);
    // _exit runs no destructors or exit handlers, so the child neither destroys its copy of dir
    // while the parent still uses it nor carries on inside the test runner. The result travels
    // back as the exit status alone.
    _exit(report.Text().find("PAGE.002: 2 pages for node 2, first \"Bob says: hi     \"") !=
                  std::string::npos
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace lkpcheck
