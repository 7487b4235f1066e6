#include "bbsdata/synchronet/node_file.h"

#include <gtest/gtest.h>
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

using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;
using std::chrono::milliseconds;

SbbsNodeRecord Node(SbbsNodeStatus status, std::uint32_t action, std::uint32_t user,
                    std::uint32_t misc = 0, std::uint32_t aux = 0) {
  SbbsNodeRecord r;
  r.Set(SbbsNodeField::kStatus, static_cast<std::uint32_t>(status));
  r.Set(SbbsNodeField::kAction, action);
  r.Set(SbbsNodeField::kUserOn, user);
  r.Set(SbbsNodeField::kConnection, kSbbsConnectionTelnet);
  r.Set(SbbsNodeField::kMisc, misc);
  r.Set(SbbsNodeField::kAux, aux);
  return r;
}

// Runs `body` in a child process; returns a function that waits for it.
template <typename Body>
pid_t InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  return pid;
}

void Reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SbbsNodeRecord, LayoutMatchesTheHostsStruct) {
  // status INUSE, errors 2, action XTRN, useron 0x0102, telnet, misc POFF|NMSG,
  // aux 7, extaux 0x0A0B0C0D.
  const std::string bytes("\x03\x02\x08\x02\x01\xFF\xFF\x10\x08\x07\x00\x0D\x0C\x0B\x0A", 15);
  const auto r = DecodeSbbsNodeRecord(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Status(), SbbsNodeStatus::kInUse);
  EXPECT_EQ((*r)[SbbsNodeField::kErrors], 2u);
  EXPECT_EQ(r->Action(), SbbsNodeAction::kExternal);
  EXPECT_EQ(r->UserOn(), 0x0102);
  EXPECT_EQ((*r)[SbbsNodeField::kConnection], kSbbsConnectionTelnet);
  EXPECT_EQ(r->Misc(), kSbbsNodePagingOff | kSbbsNodeMessageWaiting);
  EXPECT_EQ(r->Aux(), 7);
  EXPECT_EQ((*r)[SbbsNodeField::kExtAux], 0x0A0B0C0Du);
  EXPECT_EQ(EncodeSbbsNodeRecord(*r), bytes);

  EXPECT_FALSE(DecodeSbbsNodeRecord(bytes.substr(0, 14)));                    // short
  EXPECT_FALSE(DecodeSbbsNodeRecord(std::string("\x0B") + bytes.substr(1)));  // no such status
  std::string badAction = bytes;
  badAction[2] = 26;
  EXPECT_FALSE(DecodeSbbsNodeRecord(badAction));
}

class SbbsNodeFileTest : public ::testing::Test {
 protected:
  void Write(const std::vector<SbbsNodeRecord>& nodes, std::string tail = {}) {
    std::string bytes;
    for (const auto& n : nodes) bytes += EncodeSbbsNodeRecord(n);
    WriteFile(path(), bytes + tail);
  }
  std::string path() const { return dir_ / "node.dab"; }
  SbbsNodeReading Read(int node) {
    auto file = OpenSbbsNodeFile(dir_.path());
    EXPECT_TRUE(file);
    return ReadSbbsNodeRecord(*file, node);
  }
  TempDir dir_;
};

TEST_F(SbbsNodeFileTest, RecordsShortFilesAndDamage) {
  const auto a = Node(SbbsNodeStatus::kInUse, 0, 1);
  const auto b = Node(SbbsNodeStatus::kLogon, 0, 0);
  Write({a, b}, std::string("\x03\x00", 2));  // a third record cut short
  EXPECT_EQ(Read(1).result, SbbsNodeRead::kRead);
  EXPECT_EQ(Read(1).record, a);
  EXPECT_EQ(Read(2).record, b);
  EXPECT_EQ(Read(3).result, SbbsNodeRead::kBeyondFile);
  EXPECT_EQ(Read(9).result, SbbsNodeRead::kBeyondFile);
  // A record no host writes is tried again, then not taken.
  WriteFile(path(), std::string(15, '\xEE'));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read(1).result, SbbsNodeRead::kUnreadable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
}

// While one process holds node 1's record locked, a second rewrites node
// 2's record in a loop as the host does (record lock, read, change, write
// back, unlock, a pause), each write in two halves so that a reader ignoring
// the lock would see torn records. Every reading must be one of its two
// states, and the message bit set meanwhile must survive its rewrites.
TEST_F(SbbsNodeFileTest, HostRewritingTheRecordGivesNoWrongRowAndLosesNoBit) {
  const auto first = Node(SbbsNodeStatus::kInUse, 1, 0x0101, 0, 0x1111);
  const auto second = Node(SbbsNodeStatus::kInUse, 8, 0x0202, 0, 0x2222);
  Write({Node(SbbsNodeStatus::kWaiting, 0, 0), first});
  const auto stop = std::chrono::steady_clock::now() + milliseconds(600);
  const pid_t writer = InChild([&] {
    auto file =
        platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
    if (!file) ::_exit(2);
    bool flip = false;
    while (std::chrono::steady_clock::now() < stop) {
      auto lock = platform::RangeLock::Take(*file, 15, 15, platform::LockKind::kExclusive,
                                            milliseconds(1000));
      if (!lock) ::_exit(3);
      std::string bytes(15, '\0');
      file->ReadAt(15, bytes);
      auto now = *DecodeSbbsNodeRecord(bytes);
      auto next = flip ? first : second;
      next.Set(SbbsNodeField::kMisc, now.Misc());  // the host keeps the bits it does not change
      const std::string out = EncodeSbbsNodeRecord(next);
      platform::WriteAt(*file, 15, out.substr(0, 7));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      platform::WriteAt(*file, 15 + 7, out.substr(7));
      flip = !flip;
      lock.reset();
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  // Meanwhile a third process holds node 1's record locked throughout.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = InChild([&] {
    auto file =
        platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
    auto lock =
        platform::RangeLock::Take(*file, 0, 15, platform::LockKind::kExclusive, milliseconds(0));
    if (!lock) ::_exit(2);
    (void)::write(ready[1], "x", 1);
    std::this_thread::sleep_until(stop);
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(Read(1).record.Status(), SbbsNodeStatus::kWaiting);
  int readings = 0;
  bool bitSet = false;
  while (std::chrono::steady_clock::now() < stop - milliseconds(50)) {
    const auto reading = Read(2);
    ASSERT_EQ(reading.result, SbbsNodeRead::kRead);
    auto seen = reading.record;
    seen.Set(SbbsNodeField::kMisc, 0);
    EXPECT_TRUE(seen == first || seen == second) << "a torn record was taken";
    if (++readings == 20) bitSet = SetSbbsNodeMessageBit(dir_.path(), 2);
  }
  Reap(writer);
  Reap(holder);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_GT(readings, 20);
  EXPECT_TRUE(bitSet);
  EXPECT_TRUE(Read(2).record.Has(kSbbsNodeMessageWaiting)) << "the writer lost the bit";
}

// The host holds node 1's record locked far past the door's wait and
// rewrites it meanwhile in two parts 10 ms apart, between two states: a
// reader without the lock that took a half-written record would show an
// action of one state with the aux of the other ("running Door B"), which
// nobody wrote. Every reading is one of the two states, or none.
TEST_F(SbbsNodeFileTest, LockHeldLongWhileWritingGivesNoTornRecord) {
  const auto a = Node(SbbsNodeStatus::kInUse, 1, 0x0101, 0, 0x1111);
  const auto b = Node(SbbsNodeStatus::kInUse, 8, 0x0202, 0, 0x2222);
  Write({a});
  std::atomic<bool> locked{false}, done{false};
  platform::test::WriterPace pace;
  std::thread host([&] {
    auto file =
        platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
    auto lock =
        platform::RangeLock::Take(*file, 0, 15, platform::LockKind::kExclusive, milliseconds(0));
    locked = lock.has_value();
    for (bool flip = false; !done; flip = !flip) {
      const std::string out = EncodeSbbsNodeRecord(flip ? a : b);
      platform::WriteAt(*file, 0, out.substr(0, 7));  // status, action, user, connection
      pace.Tick();
      std::this_thread::sleep_for(milliseconds(10));
      platform::WriteAt(*file, 7, out.substr(7));  // misc, aux, extaux
      pace.Tick();
      std::this_thread::sleep_for(milliseconds(10));
    }
  });
  while (!locked) std::this_thread::yield();
  int blank = 0;
  for (int reading = 0; reading < 6; ++reading) {
    pace.Reset();
    const auto got = Read(1);
    if (got.result == SbbsNodeRead::kUnreadable) {
      ++blank;
      continue;
    }
    const bool whole = got.result == SbbsNodeRead::kRead && (got.record == a || got.record == b);
    if (!whole && pace.LongestGap() >= milliseconds(18)) continue;  // the host stood still
    EXPECT_TRUE(whole) << "a torn record was taken: action " << got.record[SbbsNodeField::kAction]
                       << ", aux " << got.record.Aux();
  }
  done = true;
  host.join();
  EXPECT_GT(blank, 0) << "a record that keeps changing under the lock is no record";
}

TEST_F(SbbsNodeFileTest, AStopEndsTheWaitForAHeldLock) {
  Write({Node(SbbsNodeStatus::kInUse, 0, 1)});
  auto holder =
      platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
  auto lock =
      platform::RangeLock::Take(*holder, 0, 15, platform::LockKind::kExclusive, milliseconds(0));
  ASSERT_TRUE(lock);
  auto file = OpenSbbsNodeFile(dir_.path());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadSbbsNodeRecord(*file, 1, [] { return true; }).result, SbbsNodeRead::kUnreadable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(100));  // not the 200 ms wait
}

TEST_F(SbbsNodeFileTest, RecordLockedByTheHostIsWaitedFor) {
  Write({Node(SbbsNodeStatus::kInUse, 0, 1)});
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = InChild([&] {
    auto file =
        platform::File::Open(path(), platform::Access::kReadWrite, platform::Share::kDenyNone);
    auto lock =
        platform::RangeLock::Take(*file, 0, 15, platform::LockKind::kExclusive, milliseconds(0));
    if (!lock) ::_exit(2);
    (void)::write(ready[1], "x", 1);
    std::this_thread::sleep_for(milliseconds(300));
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  // Reading waits a little, then reads the steady record anyway.
  EXPECT_EQ(Read(1).result, SbbsNodeRead::kRead);
  // The bit is set once the holder lets go (it holds the lock 300 ms), not
  // beside its lock.
  EXPECT_TRUE(SetSbbsNodeMessageBit(dir_.path(), 1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
  Reap(holder);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(Read(1).record.Has(kSbbsNodeMessageWaiting));
}

TEST_F(SbbsNodeFileTest, MessageBitOnlyForNodesInUse) {
  struct Case {
    SbbsNodeStatus status;
    bool set;
  } const cases[] = {{SbbsNodeStatus::kInUse, true},
                     {SbbsNodeStatus::kQuiet, true},
                     {SbbsNodeStatus::kWaiting, false},
                     {SbbsNodeStatus::kLogon, false}};
  for (const auto& c : cases) {
    const auto other = Node(SbbsNodeStatus::kInUse, 3, 9, kSbbsNodeAnonymous, 4);
    Write({other, Node(c.status, 2, 5, kSbbsNodePagingOff, 6)});
    const std::string before = ReadFile(path());
    EXPECT_EQ(SetSbbsNodeMessageBit(dir_.path(), 2), c.set);
    std::string want = before;
    if (c.set) want[15 + 7] = static_cast<char>(want[15 + 7] | 0);
    if (c.set) want[15 + 8] = static_cast<char>(want[15 + 8] | (kSbbsNodeMessageWaiting >> 8));
    EXPECT_EQ(ReadFile(path()), want) << static_cast<int>(c.status);
  }
}

TEST_F(SbbsNodeFileTest, ExtendedText) {
  std::string exb(3 * 128, '\0');
  exb.replace(128, 12, "in the \1hgame");
  exb.replace(256, 128, std::string(128, 'x'));
  WriteFile(dir_ / "node.exb", exb);
  EXPECT_EQ(ReadSbbsNodeExtText(dir_.path(), 2), "in the \1hgame");
  EXPECT_EQ(ReadSbbsNodeExtText(dir_.path(), 3), std::string(127, 'x'));
  EXPECT_EQ(ReadSbbsNodeExtText(dir_.path(), 4), "");
}

}  // namespace
}  // namespace bbsdata
