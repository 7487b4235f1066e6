#include "door/session_ending.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "door/node_source.h"
#include "doorenv/session/door_record.h"

namespace door {
namespace {

// Puts the process's session record's flags back as they were.
class SessionEndingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    doorenv::Door().TerminateSignalled = false;
    doorenv::Door().HangupSignalled = false;
  }
};

// A source whose rows take long; SIGTERM comes while the second is built.
class SlowSource : public NodeSource {
 public:
  void SetCaller(const Caller&) override {}
  std::int16_t NodeCount() const override { return 8; }
  std::string SystemName() const override { return {}; }
  std::optional<std::string> TakePendingPage() override { return std::nullopt; }
  std::string StatusLine(int node) override {
    ++built;
    if (node == 2) doorenv::Door().TerminateSignalled.Raise();
    return "row";
  }
  std::optional<std::string> RefusePage(int) override { return std::nullopt; }
  PageOutcome DeliverPage(int, std::string_view) override { return {}; }
  int built = 0;
};

TEST_F(SessionEndingTest, RowsBuiltOneByOneStopWhenTheSessionEnds) {
  SlowSource source;
  EXPECT_FALSE(SessionEnding());
  EXPECT_TRUE(source.StatusLines(8).empty()) << "no row is shown once the session ends";
  EXPECT_EQ(source.built, 2);
  EXPECT_TRUE(SessionEnding());
}

TEST_F(SessionEndingTest, RefreshedRowsStopWhenTheSessionEnds) {
  SlowSource source;
  EXPECT_FALSE(source.RefreshedStatusLines(8).has_value()) << "the rows stay as they were";
  EXPECT_EQ(source.built, 2);
}

TEST_F(SessionEndingTest, OtherThreadsSeeTheFlagsRaised) {
  // As the scans' threads ask while a signal's handler raises a flag: well
  // defined (the ThreadSanitizer run checks it).
  for (platform::SignalFlag doorenv::DoorContext::*flag :
       {&doorenv::DoorContext::HangupSignalled, &doorenv::DoorContext::TerminateSignalled}) {
    std::atomic<int> started{0};
    std::vector<std::thread> scans;
    for (int i = 0; i < 4; ++i) {
      scans.emplace_back([&] {
        ++started;
        while (!SessionEnding()) std::this_thread::yield();
      });
    }
    while (started < 4) std::this_thread::yield();
    (doorenv::Door().*flag).Raise();
    for (auto& scan : scans) scan.join();
    TearDown();
  }
}

TEST(SignalFlag, CopiesTakeTheValue) {
  platform::SignalFlag raised;
  raised.Raise();
  platform::SignalFlag copy = raised;
  EXPECT_TRUE(copy.Raised());
  copy = platform::SignalFlag{};
  EXPECT_FALSE(copy);
  // The record holding the flags is still assigned whole.
  doorenv::DoorContext door;
  door.TerminateSignalled.Raise();
  door = doorenv::DoorContext{};
  EXPECT_FALSE(door.TerminateSignalled.Raised());
}

}  // namespace
}  // namespace door
