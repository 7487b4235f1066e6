/*
 * Tests the host clocks by bracketing: each reading must lie between two others taken just before
 * and after it, since its exact value cannot be known. ScopedTimeZone fixes the zone where local
 * time matters. FakeClock is moved by hand, so its values are compared exactly.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fake_clock.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using test::ScopedTimeZone;

TEST(ClockTest, MonotonicSecondsAdvance) {
  const double start = MonotonicSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double end = MonotonicSeconds();
  // Slightly under the 30 ms slept, to leave some tolerance; the upper bound is wide because a
  // busy machine may wake the thread late.
  EXPECT_GE(end - start, 0.025);
  EXPECT_LT(end - start, 5.0);
}

TEST(ClockTest, LocalNowIsLocalTime) {
  ScopedTimeZone zone("UTC");
  const std::time_t before = std::time(nullptr);
  const std::tm now = LocalNow();
  const std::time_t after = std::time(nullptr);
  std::tm copy = now;
  // timegm reads the fields as UTC, which is right only because the zone is UTC here. It may also
  // normalise its argument, hence the copy.
  const std::time_t when = ::timegm(&copy);
  EXPECT_GE(when, before);
  EXPECT_LE(when, after);
}

TEST(ClockTest, SecondsSinceMidnight) {
  ScopedTimeZone zone("UTC");
  const std::int64_t before = std::time(nullptr) % 86400;
  const std::int32_t seconds = SecondsSinceMidnight();
  const std::int64_t after = std::time(nullptr) % 86400;
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
  if (after >= before) {  // not across midnight
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
  }
}

TEST(ClockTest, SecondsSinceMidnightFollowsTheTimeZone) {
  std::int32_t utc, ahead;
  std::int64_t before, after;
  // Both zones must be read within the same second, or the difference would be off by one; the
  // loop repeats until no second has passed.
  do {
    before = std::time(nullptr);
    {
      ScopedTimeZone zone("UTC");
      utc = SecondsSinceMidnight();
    }
    {
      ScopedTimeZone zone("UTC-3");  // POSIX sign: three hours east of UTC
      ahead = SecondsSinceMidnight();
    }
    after = std::time(nullptr);
  } while (before != after);
  // The remainder covers a day change: 22:00 UTC is 79200, plus 10800 is 90000, which leaves 3600,
  // or 01:00.
  EXPECT_EQ(ahead, (utc + 3 * 3600) % 86400);
}

TEST(ClockTest, SystemClockReadsTheHostsClocks) {
  ScopedTimeZone zone("UTC-3");
  const Clock& clock = SystemClock();
  const double before = MonotonicSeconds();
  const double now = clock.MonotonicSeconds();
  const double after = MonotonicSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  const std::int64_t wallBefore = std::time(nullptr);
  std::tm local = clock.LocalNow();
  const std::int64_t wallAfter = std::time(nullptr);
  const std::int64_t seen = ::timegm(&local) - 3 * 3600;  // back from three hours east
  EXPECT_GE(seen, wallBefore);
  EXPECT_LE(seen, wallAfter);
}

TEST(FakeClockTest, MovesOnlyWhenAdvanced) {
  FakeClock clock;
  clock.SetLocal(1996, 3, 14, 23, 59, 30);  // a Thursday
  const double start = clock.MonotonicSeconds();
  EXPECT_EQ(clock.MonotonicSeconds(), start);
  // 23 * 3600 + 59 * 60 + 30 = 86370, which is 30 seconds before midnight.
  EXPECT_EQ(clock.SecondsSinceMidnight(), 86370);
  EXPECT_EQ(clock.LocalNow().tm_wday, 4);

  clock.Advance(45.5);
  EXPECT_EQ(clock.MonotonicSeconds(), start + 45.5);
  const std::tm next = clock.LocalNow();  // over midnight into Friday
  EXPECT_EQ(next.tm_mday, 15);
  EXPECT_EQ(next.tm_wday, 5);
  // 45.5 seconds on from 23:59:30 is 15.5 seconds past midnight, and whole seconds give 15.
  EXPECT_EQ(clock.SecondsSinceMidnight(), 15);

  clock.SetMonotonic(7);
  EXPECT_EQ(clock.MonotonicSeconds(), 7);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 15) << "the wall clock stays";
}

}  // namespace
}  // namespace platform
