#include "platform/dos_stamp.h"

#include <sys/stat.h>

#include <string>

#include "platform/dos_path.h"

namespace platform {

namespace {

// Month and day count from 1, so the lowest valid date word is 33 (1 << 5 | 1), not 0.
constexpr DosStamp kFirstStamp{(0 << 9) | (1 << 5) | 1, 0};  // 1980-01-01 00:00:00
constexpr DosStamp kLastStamp{(127 << 9) | (12 << 5) | 31,
                              (23 << 11) | (59 << 5) | 29};  // 2107-12-31 23:59:58

}  // namespace

DosStamp ToDosStamp(std::time_t when) {
  std::tm local{};
  // The conversion fails when the year does not fit in tm_year; the sign of the time then tells
  // which end of the range is nearer.
  if (::localtime_r(&when, &local) == nullptr) return when < 0 ? kFirstStamp : kLastStamp;
  const int year = local.tm_year + 1900;
  if (year < 1980) return kFirstStamp;
  if (year > 2107) return kLastStamp;
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  DosStamp stamp;
  stamp.date =
      static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  stamp.time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
  return stamp;
}

std::int64_t StampSeconds(const DosStamp& stamp) {
  // Days from the civil date (a proleptic Gregorian count; DOS years run
  // from 1980 to 2107).
  const std::int64_t year = 1980 + (stamp.date >> 9);
  const std::int64_t month = (stamp.date >> 5) & 15;
  const std::int64_t day = stamp.date & 31;
  // Years are counted from March, which puts a leap day last: March gives month term 0, April (153
  // + 2) / 5 = 31.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = y / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra;
  return days * 86400 + (stamp.time >> 11) * 3600 + ((stamp.time >> 5) & 63) * 60 +
         (stamp.time & 31) * 2;
}

std::optional<DosStamp> FileStamp(std::string_view dosPath) {
  const std::string path = HostPath(dosPath);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return ToDosStamp(st.st_mtime);
}

}  // namespace platform
