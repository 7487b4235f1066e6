/*
 * Moves a fake clock by exact amounts to pin down where a minute starts to count and how TimeLeft
 * follows from it.
 */
#include "doorenv/session/session_time.h"

#include <gtest/gtest.h>

#include "platform/fake_clock.h"

namespace doorenv {
namespace {

TEST(MinutesUsed, WholeMinutesSinceTheStartUp) {
  const struct {
    double seconds;
    long minutes;
  } cases[] = {
      {0, 0},   {59.999, 0},   {60, 1},  {119.5, 1},
      {120, 2}, {86400, 1440}, {-30, 0},  // a clock behind the start counts nothing
      {-90, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    platform::FakeClock clock;
    DoorContext door;
    door.SessionClock = &clock;
    // The start is taken from the clock itself, so the rows hold whatever value a new FakeClock
    // begins with.
    door.SessionStart = clock.MonotonicSeconds();
    clock.Advance(c.seconds);
    EXPECT_EQ(MinutesUsed(door), c.minutes);
  }
}

// The 150 seconds before the connection opens still count afterwards, as minutes run from
// SessionStart: 2 are used, so 5 becomes 3. At 179.5 seconds it is still 3, and at 180 it drops to
// 2.
TEST(CountTimeDown, CountsFromTheTimeLeftAtTheConnection) {
  platform::FakeClock clock;
  DoorContext door;
  door.SessionClock = &clock;
  door.SessionStart = clock.MonotonicSeconds();
  door.TimeLeft = 5;
  clock.Advance(150);
  CountTimeDown(door);
  EXPECT_EQ(door.TimeLeft, 5) << "nothing counts before the connection opens";

  door.ConnectionOpen = true;
  door.TimeLeftAtOpen = 5;
  door.TimeLeft = 9;  // what the count replaces
  CountTimeDown(door);
  EXPECT_EQ(door.TimeLeft, 3);
  clock.Advance(29.5);
  CountTimeDown(door);
  EXPECT_EQ(door.TimeLeft, 3);
  clock.Advance(0.5);
  CountTimeDown(door);
  EXPECT_EQ(door.TimeLeft, 2);
  clock.Advance(3600);
  CountTimeDown(door);
  EXPECT_EQ(door.TimeLeft, 0) << "never below 0";
}

}  // namespace
}  // namespace doorenv
