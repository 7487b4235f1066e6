/*
 * Checks the decoding of an instance record and the locked reading of instance.dat, against files
 * built in a temporary directory. Instance() encodes 100-byte records, the file tests put them
 * after a blank record 0, and ReadWwivInstance reads them back while a forked process, a thread or
 * the test itself holds the flock. The two states used for rewriting differ in both user and
 * location, so a mix of them matches neither. The last two tests bound the wait for a held lock:
 * under 100 ms when a stop is asked for, at least 200 ms otherwise.
 */
#include "bbsdata/wwiv/instance_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/record_lock.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::TempDir;
using platform::test::WriteFile;
using std::chrono::milliseconds;

// The update time is fixed, so two records made here differ just where the arguments do and can be
// compared by user and location.
std::string Instance(std::uint16_t number, std::uint16_t user, std::uint16_t flags,
                     std::uint16_t loc, std::uint16_t subloc) {
  std::string bytes(kWwivInstanceBytes, '\0');
  WwivInstanceRecord r;
  r.Set(WwivInstanceField::kNumber, number);
  r.Set(WwivInstanceField::kUser, user);
  r.Set(WwivInstanceField::kFlags, flags);
  r.Set(WwivInstanceField::kLoc, loc);
  r.Set(WwivInstanceField::kSubLoc, subloc);
  r.Set(WwivInstanceField::kLastUpdate, 1700000000);
  r.EncodeInto(bytes, kWwivInstanceLayout);
  return bytes;
}

// The strings are built with an explicit length of 10 because they hold zero bytes, at which a
// plain C string would end.
TEST(WwivInstanceRecord, LayoutMatchesTheHostsStruct) {
  // Seen on a live board: user 2, ONLINE, CHAINS, chain 2.
  std::string bytes = std::string("\x02\x00\x02\x00\x01\x00\x05\x00\x02\x00", 10) +
                      std::string("\x10\x20\x30\x40\x60\x00\x01\x02\x03\x04", 10) +
                      std::string(80, 'e');
  const auto r = DecodeWwivInstance(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->User(), 2);
  EXPECT_TRUE(r->Online());
  EXPECT_FALSE(r->Invisible());
  EXPECT_EQ(r->Loc(), kWwivLocChains);
  EXPECT_EQ(r->SubLoc(), 2);
  // Bytes 10 to 13 are 10 20 30 40, lowest first, hence 0x40302010.
  EXPECT_EQ((*r)[WwivInstanceField::kLastUpdate], 0x40302010u);
  EXPECT_EQ((*r)[WwivInstanceField::kModemSpeed], 0x60u);
  EXPECT_EQ((*r)[WwivInstanceField::kStarted], 0x04030201u);
  // Encoding over a copy must give the same 100 bytes, which also shows that the 80 bytes behind
  // the named fields are left as they were.
  std::string copy = bytes;
  r->EncodeInto(copy, kWwivInstanceLayout);
  EXPECT_EQ(copy, bytes);
  EXPECT_FALSE(DecodeWwivInstance(bytes.substr(0, 99)));
}

class WwivInstanceFileTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_ / "instance.dat"; }
  TempDir dir_;
};

TEST_F(WwivInstanceFileTest, CountAndShortFiles) {
  EXPECT_EQ(WwivInstanceCount(dir_.path()), std::nullopt);
  // 340 bytes hold three whole records; less record 0 that makes two instances. Instance 3 would
  // need bytes 300 to 399, of which 40 are there, so it counts as beyond the file.
  WriteFile(path(), std::string(100, '\0') + Instance(1, 1, 1, 3, 0) + Instance(2, 0, 0, 0, 0) +
                        std::string(40, '\0'));
  EXPECT_EQ(WwivInstanceCount(dir_.path()), 2);
  EXPECT_EQ(ReadWwivInstance(dir_.path(), 1).record.User(), 1);
  EXPECT_EQ(ReadWwivInstance(dir_.path(), 3).result, WwivInstanceRead::kBeyondFile);
  // Not even record 0 is whole here, and the count must be 0, not -1.
  WriteFile(path(), std::string(50, '\0'));
  EXPECT_EQ(WwivInstanceCount(dir_.path()), 0);
}

// A second process rewrites instance 1 in a loop as WWIV does (an exclusive
// flock around each write), each write in two halves; every reading must
// be one of its two states.
TEST_F(WwivInstanceFileTest, HostRewritingGivesNoTornRecord) {
  const std::string a = Instance(1, 1, 1, 3, 0), b = Instance(1, 2, 1, 5, 2);
  WriteFile(path(), std::string(100, '\0') + a);
  // Taken before the fork, so that both processes work to one deadline on the same monotonic
  // clock.
  const auto stop = std::chrono::steady_clock::now() + milliseconds(300);
  const pid_t writer = ::fork();
  if (writer == 0) {
    bool flip = false;
    while (std::chrono::steady_clock::now() < stop) {
      // Opened in the child itself: a descriptor inherited over fork() would share its flock with
      // the parent and exclude nobody.
      auto file =
          platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
      ::flock(file->Descriptor(), LOCK_EX);  // blocking, as WWIV takes it
      const std::string& next = flip ? a : b;
      platform::WriteAt(*file, 100, next.substr(0, 50));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      platform::WriteAt(*file, 150, next.substr(50));
      ::flock(file->Descriptor(), LOCK_UN);
      flip = !flip;
      std::this_thread::sleep_for(milliseconds(1));
    }
    ::_exit(0);
  }
  int readings = 0;
  // Stops 30 ms before the writer does, so the readings are made against a live writer.
  while (std::chrono::steady_clock::now() < stop - milliseconds(30)) {
    const auto reading = ReadWwivInstance(dir_.path(), 1);
    ASSERT_EQ(reading.result, WwivInstanceRead::kRead);
    const std::uint16_t user = reading.record.User(), loc = reading.record.Loc();
    EXPECT_TRUE((user == 1 && loc == 3) || (user == 2 && loc == 5)) << user << " " << loc;
    ++readings;
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  // What goes wrong in the child shows here through its exit status, as its own checks would not
  // reach this process.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Keeps the test from passing with hardly a reading made.
  EXPECT_GT(readings, 10);
}

// WWIV's lock held far past the door's wait while the record is rewritten
// in two parts 10 ms apart (the user in the first, the location in the
// second): a reader that took a half-written record would show one caller
// at the other's place. Every reading is one of the two states, or none.
TEST_F(WwivInstanceFileTest, LockHeldLongWhileWritingGivesNoTornRecord) {
  const std::string a = Instance(1, 1, 1, 3, 0), b = Instance(1, 2, 1, 5, 2);
  WriteFile(path(), std::string(100, '\0') + a);
  std::atomic<bool> locked{false}, done{false};
  platform::test::WriterPace pace;
  std::thread host([&] {
    auto file =
        platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
    locked = ::flock(file->Descriptor(), LOCK_EX) == 0;
    for (bool flip = false; !done; flip = !flip) {
      const std::string& next = flip ? a : b;
      platform::WriteAt(*file, 100, next.substr(0, 6));  // number, user, flags
      pace.Tick();
      // For these 10 ms the file holds the new user at the old place, such as user 2 at location
      // 3, the mix that must not be taken.
      std::this_thread::sleep_for(milliseconds(10));
      platform::WriteAt(*file, 106, next.substr(6));  // loc, subloc, the rest
      pace.Tick();
      std::this_thread::sleep_for(milliseconds(10));
    }
    ::flock(file->Descriptor(), LOCK_UN);
  });
  while (!locked) std::this_thread::yield();
  int blank = 0;
  for (int reading = 0; reading < 6; ++reading) {
    // The gap looked at below must belong to this reading alone, not to an earlier one.
    pace.Reset();
    const auto got = ReadWwivInstance(dir_.path(), 1);
    if (got.result == WwivInstanceRead::kUnreadable) {
      ++blank;
      continue;
    }
    const std::uint16_t user = got.record.User(), loc = got.record.Loc();
    const bool whole = (user == 1 && loc == 3) || (user == 2 && loc == 5);
    // The writer normally changes the file about every 10 ms. If it stalled for 18 ms or more, a
    // half-written record could look steady to any reader, so such a reading proves nothing and is
    // not counted.
    if (!whole && pace.LongestGap() >= milliseconds(18)) continue;  // the host stood still
    EXPECT_TRUE(whole) << "a torn record was taken: user " << user << " at " << loc;
  }
  // Must come before the join, as the host thread loops until it sees this.
  done = true;
  host.join();
  EXPECT_GT(blank, 0) << "a record that keeps changing under the lock is no record";
}

TEST_F(WwivInstanceFileTest, AStopEndsTheWaitForAHeldLock) {
  WriteFile(path(), std::string(100, '\0') + Instance(1, 1, 1, 3, 0));
  auto holder = platform::File::Open(path(), platform::Access::kRead, platform::Share::kDenyNone);
  ASSERT_EQ(::flock(holder->Descriptor(), LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  // The stop check says yes from its first call, so the wait for the lock has to end early and
  // without a record.
  EXPECT_EQ(ReadWwivInstance(dir_.path(), 1, [] { return true; }).result,
            WwivInstanceRead::kUnreadable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(100));
  ::flock(holder->Descriptor(), LOCK_UN);
}

TEST_F(WwivInstanceFileTest, LockHeldPastTheWaitReadsTheSteadyRecord) {
  WriteFile(path(), std::string(100, '\0') + Instance(1, 1, 1, 3, 0));
  auto holder = platform::File::Open(path(), platform::Access::kRead, platform::Share::kDenyNone);
  ASSERT_EQ(::flock(holder->Descriptor(), LOCK_EX), 0);  // flocks of two opens exclude each other
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadWwivInstance(dir_.path(), 1).record.User(), 1);
  // Shows that the lock was really waited for before the record was read without it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
  ::flock(holder->Descriptor(), LOCK_UN);
}

}  // namespace
}  // namespace bbsdata
