#include "platform/file_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

Walk WalkFile(File& file, std::uint64_t from) {
  Walk walk;
  std::uint64_t next = from;
  EXPECT_TRUE(ForEachPiece(file, from, [&](const FilePiece& piece) {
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
  }));
  walk.total = next - from;
  return walk;
}

TEST(FilePieces, AFileComesInPiecesOfBoundedSize) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26);
  WriteFile(dir / "f", bytes);
  auto file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  const Walk all = WalkFile(*file, 0);
  EXPECT_EQ(all.text, bytes);
  EXPECT_LE(all.largest, kFilePieceSize);
  EXPECT_EQ(WalkFile(*file, 199990).text, bytes.substr(199990));
  EXPECT_EQ(WalkFile(*file, 300000).text, "");
}

TEST(FilePieces, TheHolesOfAHugeSparseFileAreNotRead) {
  TempDir dir;
  constexpr std::uint64_t kSize = 64ull << 30;  // 64 GiB, of which two pieces hold data
  const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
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
  EXPECT_LT(walk.text.size(), 1u << 20);
}

TEST(FilePieces, TheWalkStopsWhenAsked) {
  TempDir dir;
  WriteFile(dir / "f", std::string(3 * kFilePieceSize, 'x'));
  auto file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  int pieces = 0;
  EXPECT_TRUE(ForEachPiece(*file, 0, [&](const FilePiece&) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace platform
