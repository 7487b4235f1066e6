/*
 * Checks the live screen by the exact bytes it sends and by how often it asks its source for news.
 * The fixture points the door context's output at a pipe and its clock at a fake one, so time
 * moves only when a test advances it. Each After call advances that clock, runs WhileTyping once
 * and drains the pipe, so its result holds just that step's output. TakeChangedRows is also tested
 * alone, without the fixture.
 */
#include "door/live_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/session/door_record.h"
#include "platform/fake_clock.h"

namespace door {
namespace {

using Fresh = std::vector<std::optional<std::string>>;

// A source whose refreshes and pages the test hands out one by one.
class ScriptedSource final : public NodeSource {
 public:
  void SetCaller(const Caller&) override {}
  std::int16_t NodeCount() const override { return 3; }
  std::string SystemName() const override { return {}; }
  // A scripted nullopt uses up one look, and an exhausted script keeps answering nullopt, so
  // pageLooks counts looks whether or not they found a page.
  std::optional<std::string> TakePendingPage() override {
    ++pageLooks;
    if (pages.empty()) return std::nullopt;
    auto page = pages.front();
    pages.pop_front();
    return page;
  }
  std::string StatusLine(int) override { return {}; }
  // An outer nullopt means the whole refresh brought nothing; a nullopt inside the rows means that
  // one row was not read. The count check ties every screen built on this source to three rows.
  std::optional<Fresh> RefreshedStatusLines(int count) override {
    ++refreshes;
    EXPECT_EQ(count, 3);
    if (refreshed.empty()) return std::nullopt;
    auto rows = refreshed.front();
    refreshed.pop_front();
    return rows;
  }
  std::optional<std::string> RefusePage(int) override { return std::nullopt; }
  PageOutcome DeliverPage(int, std::string_view) override { return {}; }

  std::deque<std::optional<Fresh>> refreshed;
  std::deque<std::optional<std::string>> pages;
  int refreshes = 0;
  int pageLooks = 0;
};

// The session's output into a pipe the test reads, on the fake clock.
class LiveScreenTest : public ::testing::Test {
 protected:
  LiveScreenTest() {
    if (::pipe(fds_) != 0) std::abort();
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    doorenv::DoorContext& door = doorenv::Door();
    // Starts from a fresh context so that no state set by an earlier test carries over.
    door = doorenv::DoorContext{};
    door.SessionStarted = true;
    door.SessionClock = &clock_;
    door.OutputFd = fds_[1];
  }
  ~LiveScreenTest() override {
    // The context is reset first, so it no longer refers to this fixture's clock or pipe when they
    // go away.
    doorenv::Door() = doorenv::DoorContext{};
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  // The read end is non-blocking and the write end stays open, so the loop stops when read fails
  // on an empty pipe instead of waiting for more.
  std::string Sent() {
    std::string out;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
    return out;
  }

  // Moves the clock on, lets the screen work as a wait would, and returns
  // what it sent.
  std::string After(LiveScreen& live, double seconds, std::size_t held = 0) {
    clock_.Advance(seconds);
    live.WhileTyping(prompt_, held);
    return Sent();
  }

  platform::FakeClock clock_;
  ScriptedSource source_;
  int fds_[2]{};
  const InputPlace prompt_{21, 59, 0x0F};
};

TEST(TakeChangedRows, OnlyRowsReadAndDifferentAreTaken) {
  std::vector<std::string> shown = {"a", "b", "c", "d"};
  // Row 0 is equal and row 1 was not read, so both stay; the empty string in row 3 is a real
  // reading and replaces "d".
  const Fresh fresh = {"a", std::nullopt, "C", ""};
  EXPECT_EQ(TakeChangedRows(shown, fresh), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "C", ""}));
  // Fewer fresh rows than shown: the rest stay.
  EXPECT_TRUE(TakeChangedRows(shown, Fresh{"a"}).empty());
  EXPECT_EQ(shown.size(), 4u);
}

TEST_F(LiveScreenTest, RowsAreBuiltEveryTwoSecondsAndOnlyChangedOnesDrawn) {
  LiveScreen live(source_, {"Sam", "Janie                 Browsing files", "Bob"}, true, clock_);
  // One entry for each refresh, due at 2, 4 and 6 seconds: a changed row, no news at all, then two
  // unread rows beside a changed one.
  source_.refreshed = {Fresh{"Sam", "Jo", "Bob"}, std::nullopt,
                       Fresh{std::nullopt, std::nullopt, "Al"}};
  EXPECT_EQ(After(live, 1.9), "");
  EXPECT_EQ(source_.refreshes, 0);
  // Node 2 only, over all of its longer text, in its colour; then the
  // cursor after the key typed, in the prompt's colour.
  EXPECT_EQ(After(live, 0.1, 1),
            "\x1b[10;21H\x1b[0;1;32;40mJo" + std::string(34, ' ') + "\x1b[21;60H\x1b[0;1;37;40m");
  EXPECT_EQ(source_.refreshes, 1);
  EXPECT_EQ(After(live, 2, 1), "") << "the source saw nothing change";
  EXPECT_EQ(source_.refreshes, 2);
  EXPECT_EQ(After(live, 2), "\x1b[11;21H\x1b[0;1;32;40mAl \x1b[21;59H\x1b[0;1;37;40m")
      << "rows not read keep their text";
}

TEST_F(LiveScreenTest, AnArrivedPageIsShownOnceAndLaterOnesAreLeft) {
  LiveScreen live(source_, {"Sam", "Jo", "Bob"}, false, clock_);
  source_.pages = {std::nullopt, "Bob says: Hi     ", "Al says: Later     "};
  EXPECT_EQ(After(live, 0), "");
  EXPECT_EQ(source_.pageLooks, 0);
  EXPECT_EQ(After(live, 0.5), "");
  EXPECT_EQ(source_.pageLooks, 1);
  EXPECT_EQ(After(live, 0.5),
            "\x1b[20;32H\x1b[0;1;31;40mBob says: Hi     \x1b[21;59H\x1b[0;1;37;40m");
  EXPECT_EQ(source_.pageLooks, 2);
  // These eight steps cover four seconds, so row refreshes fall due as well, but their empty
  // script draws nothing.
  for (int i = 0; i < 8; ++i) After(live, 0.5);
  EXPECT_EQ(source_.pageLooks, 2) << "one page a run; the rest wait for the next";
}

TEST_F(LiveScreenTest, APageShownAtStartEndsTheLooking) {
  LiveScreen live(source_, {"Sam", "Jo", "Bob"}, true, clock_);
  // Five seconds is well past the half-second page interval, so only the pageShown flag can keep
  // the count at zero.
  After(live, 5);
  EXPECT_EQ(source_.pageLooks, 0);
}

}  // namespace
}  // namespace door
