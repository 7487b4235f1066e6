#pragma once
// Clocks: a monotonic count in place of the BIOS tick count, and local time.

#include <cstdint>
#include <ctime>

namespace platform {

// What the door reads the time from. The session holds one and hands it to
// everything that measures time, so a test can put a fake in its place.
class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds on a monotonic clock; only differences mean anything.
  virtual double MonotonicSeconds() const = 0;

  // The local date and time now.
  virtual std::tm LocalNow() const = 0;

  // Seconds since local midnight.
  std::int32_t SecondsSinceMidnight() const;
};

// The host's clocks: CLOCK_MONOTONIC and the local time of the time zone.
const Clock& SystemClock();

// The host's clocks read directly, for code that has no session to take a
// clock from.
double MonotonicSeconds();
std::int32_t SecondsSinceMidnight();
std::tm LocalNow();

}  // namespace platform
