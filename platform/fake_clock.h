#pragma once
// A clock for tests: it stands still until the test moves it.

#include <cmath>
#include <ctime>

#include "platform/clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  // Starts at monotonic second 1000 (so nothing measured from 0 looks like a
  // fresh start) on Monday 1 January 1996, 12:00:00 local time.
  FakeClock() { SetLocal(1996, 1, 1, 12, 0, 0); }

  double MonotonicSeconds() const override { return monotonic_; }

  std::tm LocalNow() const override {
    const auto whole = static_cast<std::time_t>(std::floor(local_));
    std::tm out{};
    ::gmtime_r(&whole, &out);  // the stored seconds already count local time
    return out;
  }

  // Moves both clocks on together.
  void Advance(double seconds) {
    monotonic_ += seconds;
    local_ += seconds;
  }

  void SetMonotonic(double seconds) { monotonic_ = seconds; }

  void SetLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    local_ = static_cast<double>(::timegm(&when));
  }

 private:
  double monotonic_ = 1000.0;
  double local_ = 0;  // local time as seconds since 1970 (no zone applied)
};

}  // namespace platform
