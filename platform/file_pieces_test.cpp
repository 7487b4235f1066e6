/*
 * Runs ForEachPiece over real files, a huge sparse file, a source with known holes and sources
 * that fail. Tests that compare contents go through WalkFile, which joins the pieces into one
 * string and checks that each starts where the one before it ended. Tests of early stopping and of
 * a missing size call ForEachPiece directly.
 */
#include "platform/file_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/memory_file.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using test::TempDir;
using test::WriteFile;

// The file's bytes from `from` as the pieces give them, holes written as
// "<n zeros>", and the largest piece read.
struct Walk {
  std::string text;
  std::size_t largest = 0;
  std::uint64_t total = 0;
};

// `ok` is the result the walk should return; a test with a failing source passes false and still
// gets what came before the error.
Walk WalkFile(const ByteSource& file, std::uint64_t from, bool ok = true) {
  Walk walk;
  std::uint64_t next = from;
  EXPECT_EQ(ForEachPiece(file, from,
                         [&](const FilePiece& piece) {
                           EXPECT_EQ(piece.offset, next);
                           if (piece.zeros > 0) {
                             walk.text += "<" + std::to_string(piece.zeros) + " zeros>";
                             next += piece.zeros;
                           } else {
                             walk.text.append(piece.bytes.data(), piece.bytes.size());
                             walk.largest = std::max(walk.largest, piece.bytes.size());
                             next += piece.bytes.size();
                           }
                           return true;
                         }),
            ok);
  walk.total = next - from;
  return walk;
}

TEST(FilePieces, AFileComesInPiecesOfBoundedSize) {
  TempDir dir;
  std::string bytes;
  // 65536 is not a multiple of 26 (it leaves 16), so a lost or repeated full piece would shift the
  // letters and break the comparison.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26);
  WriteFile(dir / "f", bytes);
  auto file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  const Walk all = WalkFile(*file, 0);
  EXPECT_EQ(all.text, bytes);
  EXPECT_LE(all.largest, kFilePieceSize);
  // The last ten bytes, then a start past the end, which gives no bytes yet still counts as
  // success.
  EXPECT_EQ(WalkFile(*file, 199990).text, bytes.substr(199990));
  EXPECT_EQ(WalkFile(*file, 300000).text, "");
}

TEST(FilePieces, TheHolesOfAHugeSparseFileAreNotRead) {
  TempDir dir;
  constexpr std::uint64_t kSize = 64ull << 30;  // 64 GiB, of which two pieces hold data
  const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
  // Writing at kSize - 4 makes the file exactly 64 GiB long without filling what lies between.
  ASSERT_EQ(::pwrite(fd, "tail", 4, kSize - 4), 4);
  ::close(fd);
  auto file = File::Open(dir / "sparse", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  const auto start = std::chrono::steady_clock::now();
  const Walk walk = WalkFile(*file, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(walk.total, kSize);
  // The file system reads whole blocks around the data; the rest is holes.
  EXPECT_EQ(walk.text.substr(0, 4), "head");
  EXPECT_EQ(walk.text.substr(walk.text.size() - 4), "tail");
  // Zeros that were read would stand in the text one by one; a hole adds only its short marker.
  EXPECT_LT(walk.text.size(), 1u << 20);
}

// A source with two holes, as a sparse file shows them.
class HoledSource final : public ByteSource {
 public:
  // Data at [0, 3) and [10, 12); holes at [3, 10) and [12, 20).
  std::optional<std::uint64_t> Size() const override { return 20; }
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const std::uint64_t at = offset + i;
      if (at >= 20) return static_cast<std::ptrdiff_t>(i);
      // A read from offset 0 that runs past 3 lands here, so the walk must cut its reads at
      // HoleFrom.
      if (at >= 3 && at < 10) ADD_FAILURE() << "a hole was read at " << at;
      buffer[i] = at < 3 ? "abc"[at] : at >= 10 && at < 12 ? "xy"[at - 10] : '\0';
    }
    return static_cast<std::ptrdiff_t>(buffer.size());
  }
  // From 5 the next data is at 10; from 12 on there is none, so the answer is `end`.
  std::uint64_t DataFrom(std::uint64_t offset, std::uint64_t end) const override {
    if (offset < 3) return offset;
    if (offset < 10) return 10;
    return offset < 12 ? offset : end;
  }
  std::uint64_t HoleFrom(std::uint64_t offset, std::uint64_t) const override {
    return offset < 3 ? 3 : 12;
  }
};

TEST(FilePieces, HolesComeAsZerosAndAreNotRead) {
  EXPECT_EQ(WalkFile(HoledSource(), 0).text, "abc<7 zeros>xy<8 zeros>");
  EXPECT_EQ(WalkFile(HoledSource(), 5).text, "<5 zeros>xy<8 zeros>");
  EXPECT_EQ(WalkFile(MemoryFile(std::string("a\0\0b", 4)), 0).text, std::string("a\0\0b", 4));
}

TEST(FilePieces, AReadErrorEndsTheWalk) {
  const std::string bytes(3 * kFilePieceSize, 'x');
  // The first piece, [0, 65536), stays clear of the bad offset 65541; the second reaches it and
  // gives nothing, not even the five bytes before it.
  EXPECT_EQ(WalkFile(MemoryFile(bytes).FailReadAt(kFilePieceSize + 5), 0, false).total,
            kFilePieceSize);
  EXPECT_FALSE(
      ForEachPiece(MemoryFile(bytes).FailSize(), 0, [](const FilePiece&) { return true; }));
}

TEST(FilePieces, TheWalkStopsWhenAsked) {
  TempDir dir;
  WriteFile(dir / "f", std::string(3 * kFilePieceSize, 'x'));
  auto file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  int pieces = 0;
  // The second call returns false with a third piece still to come; stopping on request is no
  // error, so the result is true.
  EXPECT_TRUE(ForEachPiece(*file, 0, [&](const FilePiece&) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace platform
