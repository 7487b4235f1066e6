#pragma once
// DOS date and time words of file modification stamps.

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace platform {

struct DosStamp {
  std::uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  std::uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
  friend auto operator<=>(const DosStamp&, const DosStamp&) = default;
};

// The stamp DOS would show for a time, in local time; years before 1980 give
// 1980-01-01 00:00:00, after 2107 the last stamp DOS can hold.
DosStamp ToDosStamp(std::time_t when);

// The stamp as seconds counted from 1980-01-01 00:00:00 of its own clock
// (no time zone), for telling how far apart two stamps are.
std::int64_t StampSeconds(const DosStamp& stamp);

// The modification stamp of what the DOS-style path names.
std::optional<DosStamp> FileStamp(std::string_view dosPath);

}  // namespace platform
