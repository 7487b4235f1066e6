#pragma once
// Clocks: a monotonic count in place of the BIOS tick count, and local time.

#include <cstdint>
#include <ctime>

namespace platform {

// Seconds on a monotonic clock; only differences mean anything.
double MonotonicSeconds();

// Seconds since local midnight.
std::int32_t SecondsSinceMidnight();

// The local date and time now.
std::tm LocalNow();

}  // namespace platform
