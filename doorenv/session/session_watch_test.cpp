/*
 * Checks which ending WatchVerdict picks, using a fake clock so that limits can be met to the
 * fraction of a second. The table covers each reason just before and at its limit, then several
 * reasons at once to fix their order. A second test keeps one record and moves only the clock and
 * the last key.
 */
#include "doorenv/session/session_watch.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/fake_clock.h"

namespace doorenv {
namespace {

// An empty optional, the verdict that lets the session go on.
constexpr std::optional<SessionEnding> kGoesOn;

// The expected endings are written out as numbers rather than through the named constants, so a
// changed errorlevel or hang-up flag makes a row fail.
TEST(WatchVerdict, EndsTheSessionForTheFirstReasonThatHolds) {
  const struct {
    const char* what;
    double inDoor;         // seconds since the start-up began
    int minutesAtOpen;     // TimeLeft when the connection opened
    int inactivity;        // InactivityTimeout, seconds
    double idle;           // seconds since the last key (at most inDoor)
    bool hangupSignal;     // SIGHUP came
    bool terminateSignal;  // SIGTERM came
    InputState input;
    std::optional<SessionEnding> ending;
  } cases[] = {
      {"just short of the minute", 59.9, 1, 200, 59.9, false, false, InputState::kOpen, kGoesOn},
      {"just short of the idle limit", 300, 60, 200, 199.9, false, false, InputState::kOpen,
       kGoesOn},
      {"an hour less a second of 60 minutes", 3599, 60, 200, 0, false, false, InputState::kOpen,
       kGoesOn},
      {"the minute is up", 60, 1, 200, 0, false, false, InputState::kOpen, SessionEnding{3, false}},
      {"60 minutes up", 3600, 60, 200, 0, false, false, InputState::kOpen, SessionEnding{3, false}},
      {"no time at all", 0, 0, 200, 0, false, false, InputState::kOpen, SessionEnding{3, false}},
      {"idle to the second", 200, 60, 200, 200, false, false, InputState::kOpen,
       SessionEnding{4, true}},
      {"a short timeout", 100, 60, 2, 2.5, false, false, InputState::kOpen, SessionEnding{4, true}},
      {"no inactivity limit", 86000, 1440, 0, 86000, false, false, InputState::kOpen, kGoesOn},
      {"a negative limit is none", 86000, 1440, -5, 86000, false, false, InputState::kOpen,
       kGoesOn},
      {"end of input", 1, 60, 200, 0, false, false, InputState::kEnded, SessionEnding{1, false}},
      {"an I/O error", 1, 60, 200, 0, false, false, InputState::kFailed, SessionEnding{1, false}},
      {"SIGHUP", 1, 60, 200, 0, true, false, InputState::kOpen, SessionEnding{1, false}},
      {"SIGTERM", 1, 60, 200, 0, false, true, InputState::kOpen, SessionEnding{5, false}},
      // Several at once: carrier, then the operator, then the time, then
      // inactivity.
      {"SIGHUP and SIGTERM", 1, 60, 200, 0, true, true, InputState::kOpen, SessionEnding{1, false}},
      {"end of input, time up", 60, 1, 200, 0, false, false, InputState::kEnded,
       SessionEnding{1, false}},
      {"SIGTERM, time up, idle", 60, 1, 2, 60, false, true, InputState::kOpen,
       SessionEnding{5, false}},
      {"time up and idle", 60, 1, 2, 60, false, false, InputState::kOpen, SessionEnding{3, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The session starts, the last key comes, the clock runs on.
    platform::FakeClock clock;
    DoorContext door;
    door.SessionClock = &clock;
    door.SessionStart = clock.MonotonicSeconds();
    // The verdict is measured against TimeLeftAtOpen; TimeLeft is set alongside only to keep the
    // record consistent.
    door.TimeLeftAtOpen = static_cast<std::int16_t>(c.minutesAtOpen);
    door.TimeLeft = door.TimeLeftAtOpen;
    door.InactivityTimeout = static_cast<std::int16_t>(c.inactivity);
    // Splits the time in the door around the last key. With 300 seconds in the door and 199.9
    // idle, the key comes at 100.1 and the clock still ends at 300. An idle time above inDoor
    // would move the clock backwards.
    clock.Advance(c.inDoor - c.idle);
    door.LastKeyTime = clock.MonotonicSeconds();
    clock.Advance(c.idle);
    door.HangupSignalled = c.hangupSignal;
    door.TerminateSignalled = c.terminateSignal;
    EXPECT_EQ(WatchVerdict(door, c.input), c.ending);
  }
}

// Two limits run side by side here, 90 seconds without a key and 120 seconds in all, and a key
// press may push back only the first.
TEST(WatchVerdict, FollowsTheClock) {
  // The same record goes on until the clock reaches its limit.
  platform::FakeClock clock;
  DoorContext door;
  door.SessionClock = &clock;
  door.SessionStart = door.LastKeyTime = clock.MonotonicSeconds();
  door.TimeLeftAtOpen = door.TimeLeft = 2;
  door.InactivityTimeout = 90;
  clock.Advance(89);
  EXPECT_EQ(WatchVerdict(door, InputState::kOpen), kGoesOn);
  clock.Advance(1);
  EXPECT_EQ(WatchVerdict(door, InputState::kOpen), (SessionEnding{4, true}));
  // The new key restarts the idle count but not the session's time. At 119 seconds the caller has
  // been idle for 29, and one second later the two minutes are up.
  door.LastKeyTime = clock.MonotonicSeconds();  // a key at 90 s
  clock.Advance(29);
  EXPECT_EQ(WatchVerdict(door, InputState::kOpen), kGoesOn);
  clock.Advance(1);  // 120 s: two minutes
  EXPECT_EQ(WatchVerdict(door, InputState::kOpen), (SessionEnding{3, false}));
}

}  // namespace
}  // namespace doorenv
