/*
 * Reads the host's monotonic and local time, both as free functions and through the Clock
 * interface, whose one shared instance forwards to those functions.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

class HostClock final : public Clock {
 public:
  // The platform:: qualifier is needed: without it the name would find this method and recurse.
  double MonotonicSeconds() const override { return platform::MonotonicSeconds(); }
  std::tm LocalNow() const override { return platform::LocalNow(); }
};

}  // namespace

std::int32_t Clock::SecondsSinceMidnight() const {
  const std::tm now = LocalNow();
  return now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
}

const Clock& SystemClock() {
  // Built on first use, which C++ makes thread-safe.
  static const HostClock clock;
  return clock;
}

double MonotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::int32_t SecondsSinceMidnight() {
  return SystemClock().SecondsSinceMidnight();
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

}  // namespace platform
