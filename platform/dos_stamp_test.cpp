#include "platform/dos_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/test_support.h"

namespace platform {
namespace {

using test::MakeDir;
using test::ScopedTimeZone;
using test::TempDir;
using test::WriteFile;

// timegm reads the fields as UTC whatever zone a test has set. tm counts years from 1900 and
// months from 0.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return ::timegm(&tm);
}

constexpr std::uint16_t Date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Halving drops an odd second, so Time(13, 45, 31) equals Time(13, 45, 30).
constexpr std::uint16_t Time(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// The second entry is the modification time; the first sets the access time to the same value. A
// failed assertion here leaves only this helper, and the calling test goes on.
void SetModificationTime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DosStampTest, WordsForAKnownTime) {
  ScopedTimeZone zone("UTC");
  const DosStamp stamp = ToDosStamp(Utc(2024, 3, 15, 13, 45, 30));
  EXPECT_EQ(stamp.date, Date(2024, 3, 15));
  EXPECT_EQ(stamp.time, Time(13, 45, 30));
  // The literals also check the Date and Time helpers: 0x5800 + 0x60 + 0xF is 0x586F.
  EXPECT_EQ(stamp.date, 0x586F);  // worked by hand: 44 << 9 | 3 << 5 | 15
  EXPECT_EQ(stamp.time, 0x6DAF);  // 13 << 11 | 45 << 5 | 15
}

// Seconds between stamps match the seconds between the times they stand
// for, across a day, a leap day, a year's end and the range DOS holds.
TEST(DosStampTest, StampSecondsCountLikeTheClock) {
  ScopedTimeZone zone("UTC");
  // Every time has an even second, since an odd one would lose a second in the stamp and spoil the
  // differences. 2000 is a leap year and 2100 is not, so both century rules are crossed.
  const std::time_t times[] = {Utc(1980, 1, 1, 0, 0, 0),  Utc(1980, 2, 29, 23, 59, 58),
                               Utc(1980, 3, 1, 0, 0, 0),  Utc(1999, 12, 31, 23, 59, 58),
                               Utc(2000, 1, 1, 0, 0, 2),  Utc(2024, 3, 15, 13, 45, 30),
                               Utc(2100, 3, 1, 12, 0, 0), Utc(2107, 12, 31, 23, 59, 58)};
  const std::int64_t first = StampSeconds(ToDosStamp(times[0]));
  for (std::time_t when : times) {
    EXPECT_EQ(StampSeconds(ToDosStamp(when)) - first, when - times[0]) << when;
  }
}

TEST(DosStampTest, OddSecondsRoundDown) {
  ScopedTimeZone zone("UTC");
  EXPECT_EQ(ToDosStamp(Utc(2024, 3, 15, 13, 45, 31)).time, Time(13, 45, 30));
  EXPECT_EQ(ToDosStamp(Utc(2024, 3, 15, 23, 59, 59)).time, Time(23, 59, 58));
}

// 03:00 UTC is 22:00 of the previous day in this zone, so the date word must change along with the
// time word.
TEST(DosStampTest, UsesLocalTime) {
  ScopedTimeZone zone("EST5");  // five hours behind UTC, no summer time
  const DosStamp stamp = ToDosStamp(Utc(2024, 3, 15, 3, 0, 0));
  EXPECT_EQ(stamp.date, Date(2024, 3, 14));
  EXPECT_EQ(stamp.time, Time(22, 0, 0));
}

TEST(DosStampTest, ClampsToTheRangeDosHolds) {
  ScopedTimeZone zone("UTC");
  const DosStamp first{Date(1980, 1, 1), Time(0, 0, 0)};
  const DosStamp last{Date(2107, 12, 31), Time(23, 59, 58)};
  EXPECT_EQ(ToDosStamp(0), first);
  EXPECT_EQ(ToDosStamp(Utc(1979, 12, 31, 23, 59, 59)), first);
  EXPECT_EQ(ToDosStamp(Utc(1980, 1, 1, 0, 0, 0)), first);
  EXPECT_EQ(ToDosStamp(Utc(1980, 1, 1, 0, 0, 2)).time, Time(0, 0, 2));
  // Second 59 is stored as 29, the same as 58, so this time gives the last stamp without being
  // clamped.
  EXPECT_EQ(ToDosStamp(Utc(2107, 12, 31, 23, 59, 59)), last);
  EXPECT_EQ(ToDosStamp(Utc(2108, 1, 1, 0, 0, 0)), last);
  EXPECT_EQ(ToDosStamp(Utc(3000, 6, 1, 12, 0, 0)), last);
}

// The defaulted comparison follows the order in which the members are declared. With time declared
// before date, 23:00 on the 1st would sort after 01:00 on the 2nd.
TEST(DosStampTest, ComparesDateThenTime) {
  EXPECT_LT((DosStamp{Date(2024, 1, 1), Time(23, 0, 0)}),
            (DosStamp{Date(2024, 1, 2), Time(1, 0, 0)}));
  EXPECT_LT((DosStamp{Date(2024, 1, 1), Time(1, 0, 0)}),
            (DosStamp{Date(2024, 1, 1), Time(1, 0, 2)}));
}

TEST(DosStampTest, FileStampFromModificationTime) {
  ScopedTimeZone zone("UTC");
  TempDir dir;
  MakeDir(dir / "nwork");
  WriteFile(dir / "nwork/callers.log", "");
  SetModificationTime(dir / "nwork/callers.log", Utc(1995, 7, 4, 8, 30, 10));
  const std::optional<DosStamp> stamp = FileStamp(dir.path() + "\\NWORK\\CALLERS.LOG");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->date, Date(1995, 7, 4));
  EXPECT_EQ(stamp->time, Time(8, 30, 10));
}

// Seconds 10 and 11 both store 5, and 12 stores 6. The base has to be even: seconds 11 and 12 are
// just as close but give different stamps.
TEST(DosStampTest, StampsWithinTwoSecondsAreEqual) {
  ScopedTimeZone zone("UTC");
  TempDir dir;
  WriteFile(dir / "a", "");
  WriteFile(dir / "b", "");
  WriteFile(dir / "c", "");
  const std::time_t even = Utc(2020, 2, 29, 12, 0, 10);
  SetModificationTime(dir / "a", even);
  SetModificationTime(dir / "b", even + 1);
  SetModificationTime(dir / "c", even + 2);
  const std::optional<DosStamp> a = FileStamp(dir / "a");
  const std::optional<DosStamp> b = FileStamp(dir / "b");
  const std::optional<DosStamp> c = FileStamp(dir / "c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_LT(*b, *c);
}

// The link was made just now and carries its own time, so the 2001 stamp can only come from the
// target.
TEST(DosStampTest, FileStampFollowsSymbolicLinks) {
  ScopedTimeZone zone("UTC");
  TempDir dir;
  WriteFile(dir / "target", "");
  SetModificationTime(dir / "target", Utc(2001, 9, 8, 7, 6, 4));
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  const std::optional<DosStamp> stamp = FileStamp(dir / "link");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->date, Date(2001, 9, 8));
  EXPECT_EQ(stamp->time, Time(7, 6, 4));
}

// The two cases fail at different points: stat finds no file for the first, while the empty text
// is turned down before stat is called.
TEST(DosStampTest, MissingFileHasNoStamp) {
  TempDir dir;
  EXPECT_FALSE(FileStamp(dir / "none"));
  EXPECT_FALSE(FileStamp(""));
}

}  // namespace
}  // namespace platform
