/*
 * Runs File against real files in a temporary directory made by each test, covering which paths
 * open, how reads, writes, seeks and truncation behave, and which opens keep each other out.
 * Conflicts inside one process are provoked by opening the same path twice, because the locks
 * belong to the open file and not to the process. Conflicts between processes go through
 * LockHolder, whose forked child holds a lock for a set time and reports through a pipe whether it
 * got it. Written contents are mostly checked by reading the path again with ReadFile, apart from
 * the File under test.
 */
#include "platform/share_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/test_support.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using test::MakeDir;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Reads from the current position to the end. A count below 7 ends the loop without a further
// read, because Read fills the buffer unless the file ends: 26 bytes come as three reads of 7 and
// one of 5. An error ends it too, and the text gathered so far then fails the caller's comparison.
std::string ReadAll(File& file) {
  std::string text;
  std::array<char, 7> chunk;  // small, to go through several reads
  for (;;) {
    const std::ptrdiff_t n = file.Read(chunk);
    if (n <= 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < chunk.size()) break;
  }
  return text;
}

TEST(ShareFileTest, MissingFileDoesNotOpen) {
  TempDir dir;
  EXPECT_FALSE(File::Open(dir / "none.dat", Access::kRead, Share::kDenyNone));
  EXPECT_FALSE(File::Open(dir / "none.dat", Access::kReadWrite, Share::kCompat));
  // Append access creates missing files, but an empty path names none and still has to fail.
  EXPECT_FALSE(File::Open("", Access::kAppend, Share::kDenyNone));
}

TEST(ShareFileTest, DirectoriesNeverOpen) {
  TempDir dir;
  MakeDir(dir / "sub");
  // A plain read-only open(2) of a directory succeeds, so the refusal has to hold for read access
  // as well as for the writing ones. All nine pairs of access and share are tried.
  for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
    for (Share share : {Share::kDenyNone, Share::kDenyWrite, Share::kCompat}) {
      EXPECT_FALSE(File::Open(dir / "sub", access, share));
      EXPECT_FALSE(File::Open(dir.path(), access, share));
    }
  }
}

// A FIFO with no writer, or a device, in a board file's place would hold a
// blocking open for ever; they count as files that will not open.
TEST(ShareFileTest, OnlyRegularFilesOpenAndNothingBlocks) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  WriteFile(dir / "plain", "x");
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  // The clock starts after the setup, so the bound below covers the opens alone.
  const auto start = std::chrono::steady_clock::now();
  for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
    EXPECT_FALSE(File::Open(dir / "fifo", access, Share::kDenyNone));
    EXPECT_FALSE(File::Open("/dev/null", access, Share::kDenyNone));
    EXPECT_TRUE(File::Open(dir / "link", access, Share::kDenyNone)) << "board links are followed";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // What opens reads and writes blocking as before.
  auto file = File::Open(dir / "plain", Access::kAppend, Share::kDenyNone);
  ASSERT_TRUE(file);
  // A failing fcntl returns -1, which has every bit set, so that would fail this check too.
  EXPECT_EQ(::fcntl(file->Descriptor(), F_GETFL) & O_NONBLOCK, 0);
}

// Page files: only a plain file of its own opens; nothing in its place is
// followed, read, cut or written.
TEST(ShareFileTest, OpenPlainRefusesLinksAndSpecialFiles) {
  TempDir dir;
  WriteFile(dir / "target", "someone else's");
  ASSERT_EQ(::symlink("target", (dir / "symlink").c_str()), 0);
  // The target of this link does not exist. An appending open that followed the link would create
  // it, which the last check of the test looks for.
  ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
  // The second name raises the link count of the target's inode to 2, which is what makes
  // OpenPlain refuse it.
  ASSERT_EQ(::link((dir / "target").c_str(), (dir / "hardlink").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  MakeDir(dir / "directory");
  for (const char* name : {"symlink", "dangling", "hardlink", "fifo", "directory"}) {
    for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
      // Starts as true, so the check below shows that a refused open stores false and does not
      // just leave the variable alone.
      bool created = true;
      EXPECT_FALSE(File::OpenPlain(dir / name, access, Share::kCompat, {}, &created))
          << name << " opened";
      EXPECT_FALSE(created) << name;
    }
  }
  // Shows that none of the refused opens cut or changed the file behind the two links.
  EXPECT_EQ(ReadFile(dir / "target"), "someone else's");
  EXPECT_NE(::access((dir / "missing").c_str(), F_OK), 0) << "created through a dangling link";
}

TEST(ShareFileTest, OpenPlainCreatesButNeverEmpties) {
  TempDir dir;
  bool created = false;
  auto made = File::OpenPlain(dir / "PAGE.001", Access::kAppend, Share::kCompat, {}, &created);
  ASSERT_TRUE(made);
  EXPECT_TRUE(created);
  EXPECT_TRUE(made->WriteAll("one"));
  // Closing the file releases its exclusive lock. Without this the second compat open would be
  // refused, even within the same process.
  made.reset();
  auto again = File::OpenPlain(dir / "PAGE.001", Access::kAppend, Share::kCompat, {}, &created);
  ASSERT_TRUE(again);
  // Still true from the first open, so it must have been written again here.
  EXPECT_FALSE(created);
  EXPECT_TRUE(again->WriteAll("two"));
  // The text of the first open is still in front, so the second one neither emptied the file nor
  // wrote at its start.
  EXPECT_EQ(ReadFile(dir / "PAGE.001"), "onetwo");
  // Only append access creates; read and write access needs an existing file.
  EXPECT_FALSE(File::OpenPlain(dir / "PAGE.002", Access::kReadWrite, Share::kCompat));
}

TEST(ShareFileTest, OpensThroughDosPath) {
  TempDir dir;
  MakeDir(dir / "mwork");
  WriteFile(dir / "mwork/lknodes.cfg", "hello");
  // The names on disk are lower case and the path has capitals and backslashes, so the open must
  // translate the separators and match names without regard to case.
  std::optional<File> file =
      File::Open(dir.path() + "\\MWORK\\LKNODES.CFG", Access::kRead, Share::kDenyWrite);
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadAll(*file), "hello");
}

TEST(ShareFileTest, ReadFillsTheBufferThenReportsShortRead) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  std::optional<File> file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  std::array<char, 4> buffer;
  // Ten bytes through a buffer of four give 4, 4, 2 and then 0: the short count marks the end, and
  // a further read at the end is no error.
  EXPECT_EQ(file->Read(buffer), 4);
  EXPECT_EQ(std::string(buffer.data(), 4), "0123");
  EXPECT_EQ(file->Read(buffer), 4);
  EXPECT_EQ(file->Read(buffer), 2);
  EXPECT_EQ(std::string(buffer.data(), 2), "89");
  EXPECT_EQ(file->Read(buffer), 0);
  // An empty buffer also gives 0, the same count as the end of the file.
  EXPECT_EQ(file->Read(std::span<char>()), 0);
}

TEST(ShareFileTest, ReadOnlyFileRefusesWrites) {
  TempDir dir;
  WriteFile(dir / "f", "abc");
  std::optional<File> file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->WriteAll("x"));
  // Nothing is left unwritten of an empty text, so this succeeds even where writing is refused.
  EXPECT_TRUE(file->WriteAll(""));
  EXPECT_EQ(ReadFile(dir / "f"), "abc");
}

TEST(ShareFileTest, ReadWriteOverwritesInPlace) {
  TempDir dir;
  WriteFile(dir / "f", "abcdef");
  std::optional<File> file = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(file);
  // The position starts at 0 and the open does not cut the file, so two bytes are replaced and the
  // other four stay.
  EXPECT_TRUE(file->WriteAll("XY"));
  EXPECT_EQ(ReadFile(dir / "f"), "XYcdef");
}

TEST(ShareFileTest, AppendCreatesWithModeLessUmask) {
  TempDir dir;
  // The umask belongs to the whole process. It is put back right after the open and before the
  // first ASSERT, which could leave the test early and keep the changed mask for later tests.
  const mode_t old = ::umask(022);
  std::optional<File> file = File::Open(dir / "new.log", Access::kAppend, Share::kCompat);
  ::umask(old);
  ASSERT_TRUE(file);
  struct stat st;
  ASSERT_EQ(::stat((dir / "new.log").c_str(), &st), 0);
  // 0666 less the umask 022 leaves 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(file->WriteAll("one\n"));
  EXPECT_EQ(ReadFile(dir / "new.log"), "one\n");
}

TEST(ShareFileTest, AppendWritesAtTheEnd) {
  TempDir dir;
  WriteFile(dir / "log", "first\n");
  // Both take deny-none, since two compat appenders would lock each other out.
  std::optional<File> a = File::Open(dir / "log", Access::kAppend, Share::kDenyNone);
  std::optional<File> b = File::Open(dir / "log", Access::kAppend, Share::kDenyNone);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->WriteAll("second\n"));
  // This goes after the text a has just written, although b was opened when the file ended at
  // "first".
  EXPECT_TRUE(b->WriteAll("third\n"));
  ASSERT_TRUE(a->Seek(0));
  EXPECT_TRUE(a->WriteAll("fourth\n"));  // appends, whatever the position
  EXPECT_EQ(ReadFile(dir / "log"), "first\nsecond\nthird\nfourth\n");
  // An appending file can still be read.
  ASSERT_TRUE(a->Seek(0));
  // The writes left the position at the end, so without the seek just above this would read
  // nothing.
  EXPECT_EQ(ReadAll(*a), "first\nsecond\nthird\nfourth\n");
}

TEST(ShareFileTest, WriteAllWritesLargeTexts) {
  TempDir dir;
  // The odd 17 bytes keep the size off any round block size, so a lost tail would show in the
  // comparison.
  const std::string big(3 * 1024 * 1024 + 17, 'z');
  std::optional<File> file = File::Open(dir / "big", Access::kAppend, Share::kCompat);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->WriteAll(big));
  EXPECT_EQ(ReadFile(dir / "big"), big);
}

TEST(ShareFileTest, CompatWriterRefusesOtherLockingOpens) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::optional<File> writer = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
  // A read-only compat open asks for a shared lock, which the writer's exclusive one refuses just
  // as it refuses deny-write.
  EXPECT_FALSE(File::Open(dir / "f", Access::kRead, Share::kCompat));
  EXPECT_FALSE(File::Open(dir / "f", Access::kReadWrite, Share::kCompat));
  EXPECT_FALSE(File::Open(dir / "f", Access::kAppend, Share::kCompat));
  // Deny-none takes no lock and is not kept out.
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kDenyNone));
  // This temporary file is closed again at the end of the statement. With fcntl locks owned by the
  // process, such a close would drop the writer's lock as well; locks of the open file are not
  // touched by it.
  EXPECT_TRUE(File::Open(dir / "f", Access::kReadWrite, Share::kDenyNone));
  writer.reset();
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
}

TEST(ShareFileTest, DenyWriteReaderRefusesCompatWriters) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::optional<File> reader = File::Open(dir / "f", Access::kRead, Share::kDenyWrite);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(File::Open(dir / "f", Access::kReadWrite, Share::kCompat));
  EXPECT_FALSE(File::Open(dir / "f", Access::kAppend, Share::kCompat));
  // Other readers share.
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
  // Read-only compat takes a shared lock, so it fits beside the reader, unlike the writable compat
  // opens above.
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kCompat));
  // The lock binds only those who ask for one: a deny-none open may write even while a deny-write
  // reader holds the file.
  EXPECT_TRUE(File::Open(dir / "f", Access::kAppend, Share::kDenyNone));
  reader.reset();
  EXPECT_TRUE(File::Open(dir / "f", Access::kReadWrite, Share::kCompat));
}

TEST(ShareFileTest, MovedFileKeepsItsLock) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::optional<File> first = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(first);
  File moved = std::move(*first);
  first.reset();  // the moved-from object closes nothing
  EXPECT_GE(moved.Descriptor(), 0);
  // The refusal shows that the lock went along with the descriptor and outlived the object it was
  // moved from.
  EXPECT_FALSE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
  {
    // Deny-none is the share that can open here, while the exclusive lock is still held.
    std::optional<File> other = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
    ASSERT_TRUE(other);
    moved = std::move(*other);  // closes the locked file, releasing its lock
  }
  // This opens only if the move assignment closed the old descriptor. The file now in moved was
  // opened without a lock and hinders nobody.
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
}

TEST(ShareFileTest, LockWaitTimesOutWhileHeld) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::optional<File> writer = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(writer);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite, 60ms));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The writer stays open throughout, so the wait must run its full length. The upper bound is
  // wide to allow for a slow machine.
  EXPECT_GE(waited, 60ms);
  EXPECT_LT(waited, 2s);
}

TEST(ShareFileTest, LockConflictWithoutWaitFailsAtOnce) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::optional<File> writer = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(writer);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(File::Open(dir / "f", Access::kReadWrite, Share::kCompat));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
}

// A child process takes the lock, tells the parent, and lets go after a while
// by exiting.
class LockHolder {
 public:
  // The parent blocks on the pipe until the child reports, so when the constructor returns the
  // lock is already held, or known to be refused. Tests therefore need no sleep before checking
  // for a conflict.
  LockHolder(const std::string& path, Access access, Share share, std::chrono::milliseconds hold) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(fds[0]);
      // Opened after the fork, so the open file and its lock are the child's alone. A descriptor
      // inherited across a fork would share one open file, and one lock, with the parent.
      std::optional<File> file = File::Open(path, access, share);
      const char status = file ? 'L' : 'F';
      (void)!::write(fds[1], &status, 1);
      // The file must stay in scope during the sleep, as its destructor would release the lock.
      // The child then leaves by _exit and so never returns into the test body or destroys its
      // copies of the parent's objects.
      std::this_thread::sleep_for(hold);
      ::_exit(0);  // closing the descriptor releases the lock
    }
    ::close(fds[1]);
    char status = 0;
    // The parent's write end is closed by now, so a child that dies without reporting makes this
    // read return 0 instead of blocking, and the lock counts as not taken.
    locked_ = ::read(fds[0], &status, 1) == 1 && status == 'L';
    ::close(fds[0]);
  }
  // Tests declare the holder after their TempDir, so it is destroyed first and the child has
  // exited before the directory object goes.
  ~LockHolder() { Wait(); }
  // A copy would make two objects wait for the same child.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Tells whether the child got the lock at the start, not whether it still holds it.
  bool locked() const { return locked_; }
  void Wait() {
    if (pid_ > 0) {
      int status;
      ::waitpid(pid_, &status, 0);
      // Makes a second call, such as the destructor's after an explicit one, return at once.
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST(ShareFileTest, LockHeldByAnotherProcess) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  // The checks below have to finish within these 300 ms, while the child still holds its lock.
  LockHolder holder(dir / "f", Access::kReadWrite, Share::kCompat, 300ms);
  ASSERT_TRUE(holder.locked());
  EXPECT_FALSE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
  EXPECT_FALSE(File::Open(dir / "f", Access::kAppend, Share::kCompat));
  EXPECT_TRUE(File::Open(dir / "f", Access::kReadWrite, Share::kDenyNone));
}

TEST(ShareFileTest, DenyWriteInAnotherProcessRefusesCompatWrite) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  LockHolder holder(dir / "f", Access::kRead, Share::kDenyWrite, 300ms);
  ASSERT_TRUE(holder.locked());
  EXPECT_FALSE(File::Open(dir / "f", Access::kReadWrite, Share::kCompat));
  // Shared locks go together across processes as they do within one.
  EXPECT_TRUE(File::Open(dir / "f", Access::kRead, Share::kDenyWrite));
}

TEST(ShareFileTest, LockWaitSucceedsOnceTheHolderReleases) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  LockHolder holder(dir / "f", Access::kAppend, Share::kCompat, 100ms);
  ASSERT_TRUE(holder.locked());
  // The child began its 100 ms before the parent came here, so the measured wait can be shorter
  // than that. The lower bound is therefore only 50 ms.
  const auto start = std::chrono::steady_clock::now();
  std::optional<File> file = File::Open(dir / "f", Access::kAppend, Share::kCompat, 5s);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(file);
  EXPECT_GE(waited, 50ms);
  // Well under the 5 s allowed, so the lock was won by a retry soon after the release and not at
  // the end of the wait.
  EXPECT_LT(waited, 4s);
}

TEST(ShareFileTest, SeekTruncateAndSize) {
  TempDir dir;
  WriteFile(dir / "f", "page one\npage two\n");
  std::optional<File> file = File::Open(dir / "f", Access::kReadWrite, Share::kCompat);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 18u);
  // Each line has 9 bytes, 18 in all, so offset 9 is the start of the second one.
  ASSERT_TRUE(file->Seek(9));
  std::array<char, 8> buffer;
  EXPECT_EQ(file->Read(buffer), 8);
  EXPECT_EQ(std::string(buffer.data(), 8), "page two");
  ASSERT_TRUE(file->Truncate(0));
  EXPECT_EQ(file->Size(), 0u);
  // The read left the position at 17 and truncating does not move it. Without this seek the write
  // would start there and leave 17 zero bytes in front.
  ASSERT_TRUE(file->Seek(0));
  EXPECT_TRUE(file->WriteAll("page two\n"));
  EXPECT_EQ(ReadFile(dir / "f"), "page two\n");
  // Truncation on a read-only file fails.
  std::optional<File> reader = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->Truncate(0));
}

TEST(ShareFileTest, IsNamedBy) {
  TempDir dir;
  MakeDir(dir / "mwork");
  WriteFile(dir / "mwork/page1", "x");
  std::optional<File> file =
      File::Open(dir.path() + "\\MWORK\\PAGE1", Access::kAppend, Share::kCompat);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->IsNamedBy(dir.path() + "\\MWORK\\PAGE1"));
  // Replaced by another file of the same name.
  WriteFile(dir / "other", "y");
  // The rename takes the name away from the open file, whose link count falls to zero, and gives
  // it to another inode.
  ASSERT_EQ(::rename((dir / "other").c_str(), (dir / "mwork/page1").c_str()), 0);
  EXPECT_FALSE(file->IsNamedBy(dir.path() + "\\MWORK\\PAGE1"));
  // Replaced by a symbolic link to the file held.
  std::optional<File> held = File::Open(dir / "mwork/page1", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(held);
  ASSERT_EQ(::rename((dir / "mwork/page1").c_str(), (dir / "mwork/real").c_str()), 0);
  ASSERT_EQ(::symlink("real", (dir / "mwork/page1").c_str()), 0);
  // The link leads to the very inode that is held, so comparing device and inode after following
  // it would say true. It has to be refused for being a link.
  EXPECT_FALSE(held->IsNamedBy(dir / "mwork/page1"));
  // Puts the real file back under its name, so that the last case starts from an ordinary file.
  ASSERT_EQ(::unlink((dir / "mwork/page1").c_str()), 0);
  ASSERT_EQ(::rename((dir / "mwork/real").c_str(), (dir / "mwork/page1").c_str()), 0);
  // Removed.
  std::optional<File> again = File::Open(dir / "mwork/page1", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(again);
  ASSERT_EQ(::unlink((dir / "mwork/page1").c_str()), 0);
  EXPECT_FALSE(again->IsNamedBy(dir / "mwork/page1"));
}

}  // namespace
}  // namespace platform
