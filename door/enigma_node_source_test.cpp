/*
 * Runs the ENiGMA node source against a temporary directory, with a written nodes.txt as the
 * module's status file and a pages directory to receive pages. The fixture sets the file's
 * modification time and a fake clock, so a status is as old as the test says, however long the run
 * takes. Tests open a source first; some then rewrite the file, move the clock or remove the
 * directory, and check the rows, refusals and page files that follow.
 */
#include "door/enigma_node_source.h"

#include <gtest/gtest.h>
#include <utime.h>

#include "door/node_status.h"
#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::Entries;
using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

constexpr std::int64_t kStamp = 1798200000;
// Open takes a plain function pointer, which can hold no state, so the time lives in a global that
// SetUp puts back before each fixture test.
std::int64_t fakeNow = kStamp;
std::int64_t FakeNow() {
  return fakeNow;
}

// Of the three flags after the node number, node 3 has the first at 0 (not logged in), node 5 the
// second (not available) and node 4 the third (invisible). Node 6 is within the count but has no
// line, so it is a free node.
constexpr std::string_view kStatus =
    "LOOKABOUT-ENIGMA 1\n"
    "board\tTest ENiGMA BBS\n"
    "nodes\t6\n"
    "node\t1\t1\t1\t1\t5\tSam\tSam Sysop\tHere\tMain Menu\n"
    "node\t2\t1\t1\t1\t3\tAlice\tAlice Caller\tThere\tLookabout\n"
    "node\t3\t0\t1\t1\t0\t\t\t\tLogin\n"
    "node\t4\t1\t1\t0\t9\tHidden\t\t\tChat\n"
    "node\t5\t1\t0\t1\t2\tBusy\t\t\tFile Area\n"
    "end\n";

class EnigmaSource : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeNow = kStamp + 10;
    MakeDir(dir / "pages");
    Put(kStatus);
  }

  void Put(std::string_view text, std::time_t stamp = kStamp) {
    WriteFile(dir / "nodes.txt", text);
    // Writing the file gives it the real time, so the stamp must be set afterwards.
    const struct utimbuf times = {stamp, stamp};
    ASSERT_EQ(::utime((dir / "nodes.txt").c_str(), &times), 0);
  }

  std::unique_ptr<EnigmaNodeSource> Open() {
    std::string error;
    auto source = EnigmaNodeSource::Open(dir.path(), error, FakeNow);
    EXPECT_TRUE(source) << error;
    // The caller sits on node 2, which is why that node is refused as the caller's own and page
    // files carry 2 and Alice.
    if (source) source->SetCaller({2, "Alice Caller", "Alice", 0});
    return source;
  }

  TempDir dir;
};

TEST_F(EnigmaSource, RowsKeepInvisibleCallersWaiting) {
  const auto source = Open();
  EXPECT_EQ(source->NodeCount(), 6);
  EXPECT_EQ(source->SystemName(), "Test ENiGMA BBS");
  EXPECT_EQ(source->StatusLines(6), (std::vector<std::string>{
                                        CallerStatusLine("Sam", "Main Menu"),
                                        CallerStatusLine("Alice", "Lookabout"),
                                        CallerStatusLine("", "Login"),
                                        std::string(kWaitingForCall),
                                        CallerStatusLine("Busy", "File Area"),
                                        std::string(kWaitingForCall),
                                    }));
  EXPECT_EQ(source->StatusLine(2), CallerStatusLine("Alice", "Lookabout"));
  EXPECT_FALSE(source->TakePendingPage());
}

TEST_F(EnigmaSource, RowsFollowTheFile) {
  const auto source = Open();
  Put("LOOKABOUT-ENIGMA 1\nboard\tB\nnodes\t4\nnode\t3\t1\t1\t1\t0\tBob\t\t\tMsg Area\nend\n");
  EXPECT_EQ(source->StatusLine(1), kWaitingForCall);
  EXPECT_EQ(source->StatusLine(3), CallerStatusLine("Bob", "Msg Area"));
}

TEST_F(EnigmaSource, AFileNobodyRefreshesShowsNobody) {
  const auto source = Open();
  // The age limit lies above the 10 seconds SetUp leaves and below 91: the text still reads, yet
  // the rows empty by age alone.
  fakeNow = kStamp + 91;  // the module stopped 91 seconds ago
  for (const auto& row : source->StatusLines(6)) EXPECT_EQ(row, kWaitingForCall);
  EXPECT_EQ(source->RefusePage(1), "The board's Lookabout module is not running.");
  // Stamped with the current fake time, so damage and not age is what hides the callers here.
  Put("damaged", kStamp + 91);
  EXPECT_EQ(source->StatusLine(1), kWaitingForCall);
  EXPECT_TRUE(source->RefusePage(1));
}

TEST_F(EnigmaSource, RefusalsAsEnigmasOwnNodeMessages) {
  const auto source = Open();
  const std::pair<int, std::optional<std::string>> cases[] = {
      {1, std::nullopt},
      {2, "You cannot page your own node."},
      {3, "Nobody is logged on at node 3."},
      {4, "Nobody is logged on at node 4."},  // invisible: as a free node
      {5, "The caller on node 5 is not available."},
      {6, "Nobody is logged on at node 6."},
  };
  for (const auto& [node, refusal] : cases) {
    EXPECT_EQ(source->RefusePage(node), refusal) << node;
    const PageOutcome outcome = source->DeliverPage(node, "hi");
    EXPECT_EQ(outcome.delivered, !refusal) << node;
    if (refusal) {
      EXPECT_EQ(outcome.line, *refusal);
    }
  }
  EXPECT_EQ(Entries(dir / "pages").size(), 1u);  // node 1's only
}

TEST_F(EnigmaSource, APageIsLeftWholeForTheModule) {
  const auto source = Open();
  ASSERT_TRUE(source->DeliverPage(1, "Lunch? |04 100%").delivered);
  ASSERT_TRUE(source->DeliverPage(1, "Now").delivered);
  // Clock second 1798200000 + 10, the sender's node 2, then a count that keeps two pages of the
  // same second apart.
  const std::string first = "1798200010-2-0.page";
  EXPECT_EQ(Entries(dir / "pages"), (std::set<std::string>{first, "1798200010-2-1.page"}));
  EXPECT_EQ(ReadFile(dir / ("pages/" + first)),
            "LOOKABOUT-PAGE 1\nto\t1\nfrom\t2\nsender\tAlice\nmessage\tLunch? |04 100%\nend\n");
}

TEST_F(EnigmaSource, APageThatCannotBeLeftSaysSo) {
  const auto source = Open();
  ::rmdir((dir / "pages").c_str());
  // Node 1 can be paged, so the failure comes from the removed directory and not from a refusal.
  const PageOutcome outcome = source->DeliverPage(1, "hi");
  EXPECT_FALSE(outcome.delivered);
  EXPECT_EQ(outcome.line, "The message could not be left for node 1.");
}

TEST(EnigmaSourceOpen, NamesWhatIsWrong) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(EnigmaNodeSource::Open(dir.path(), error, FakeNow));
  EXPECT_EQ(error, "There is no nodes.txt of ENiGMA's Lookabout module in " + dir.path() +
                       " (line 2 of your LKHOST.CFG)!");
  WriteFile(dir / "nodes.txt", "LOOKABOUT-ENIGMA 2\nboard\tB\nnodes\t4\nend\n");
  EXPECT_FALSE(EnigmaNodeSource::Open(dir.path(), error, FakeNow));
  EXPECT_EQ(error, "The Lookabout module's status file " + dir.path() +
                       "/nodes.txt is not one this door reads (install the module of this "
                       "door's version)!");
}

}  // namespace
}  // namespace door
