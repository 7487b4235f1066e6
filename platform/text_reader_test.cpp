#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/memory_file.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using test::TempDir;
using test::WriteFile;

// Every line read from a source.
std::vector<std::string> Lines(const ByteSource& source, CarriageReturns crs, std::size_t bound,
                               bool failed = false) {
  TextReader reader(source, crs);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, bound)) lines.push_back(line);
  EXPECT_EQ(line, "");
  EXPECT_FALSE(reader.ReadLine(line, bound));  // the end stays the end
  EXPECT_EQ(reader.Failed(), failed);
  return lines;
}

// Every line read from a file holding `bytes`.
std::vector<std::string> Lines(std::string_view bytes, CarriageReturns crs, std::size_t bound) {
  return Lines(MemoryFile(bytes), crs, bound);
}

using V = std::vector<std::string>;
constexpr auto kDos = CarriageReturns::kDropBeforeLineFeed;
constexpr auto kAll = CarriageReturns::kDropAll;

TEST(TextReaderTest, ReadsLinesKeepingLineFeeds) {
  EXPECT_EQ(Lines("one\ntwo\n\nfour\n", kDos, 80), (V{"one\n", "two\n", "\n", "four\n"}));
  EXPECT_EQ(Lines("one\ntwo\n\nfour\n", kAll, 80), (V{"one\n", "two\n", "\n", "four\n"}));
}

TEST(TextReaderTest, EmptyFileReadsNothing) {
  EXPECT_EQ(Lines("", kDos, 80), V{});
  EXPECT_EQ(Lines("", kAll, 80), V{});
}

TEST(TextReaderTest, LastLineWithoutLineFeed) {
  EXPECT_EQ(Lines("one\ntwo", kDos, 80), (V{"one\n", "two"}));
  EXPECT_EQ(Lines("two", kAll, 80), (V{"two"}));
}

TEST(TextReaderTest, LineOfExactlyBoundMinusOne) {
  // bound 5 takes four characters; the line feed comes as the next read.
  EXPECT_EQ(Lines("abcd\nxy\n", kDos, 5), (V{"abcd", "\n", "xy\n"}));
  EXPECT_EQ(Lines("abc\nxy\n", kDos, 5), (V{"abc\n", "xy\n"}));
  EXPECT_EQ(Lines("abcd\r\nxy\r\n", kDos, 5), (V{"abcd", "\n", "xy\n"}));
  EXPECT_EQ(Lines("abcd\r\nxy\r\n", kAll, 5), (V{"abcd", "\n", "xy\n"}));
}

TEST(TextReaderTest, LongerLineContinuesInTheNextRead) {
  EXPECT_EQ(Lines("abcdefghij\nk\n", kDos, 5), (V{"abcd", "efgh", "ij\n", "k\n"}));
}

TEST(TextReaderTest, BoundOfTwoReadsOneCharacterAtATime) {
  EXPECT_EQ(Lines("ab\n", kDos, 2), (V{"a", "b", "\n"}));
}

TEST(TextReaderTest, BoundBelowTwoReadsNothing) {
  const MemoryFile file("abc\n");
  TextReader reader(file, kDos);
  std::string line = "junk";
  EXPECT_FALSE(reader.ReadLine(line, 0));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(reader.ReadLine(line, 1));
  EXPECT_TRUE(reader.ReadLine(line, 80));  // nothing was consumed
  EXPECT_EQ(line, "abc\n");
}

TEST(TextReaderTest, CtrlZEndsTheFileMidLine) {
  EXPECT_EQ(Lines("one\ntw\x1Ao\nthree\n", kDos, 80), (V{"one\n", "tw"}));
  EXPECT_EQ(Lines("one\ntw\x1Ao\nthree\n", kAll, 80), (V{"one\n", "tw"}));
}

TEST(TextReaderTest, CtrlZAtLineStartEndsTheFile) {
  EXPECT_EQ(Lines("one\n\x1Atwo\n", kDos, 80), (V{"one\n"}));
  EXPECT_EQ(Lines("one\r\n\x1A", kDos, 80), (V{"one\n"}));
  EXPECT_EQ(Lines("\x1A", kDos, 80), V{});
}

TEST(TextReaderTest, DosModeDropsOnlyCarriageReturnsBeforeLineFeeds) {
  EXPECT_EQ(Lines("a\r\nb\rc\r\n", kDos, 80), (V{"a\n", "b\rc\n"}));
  // CR CR LF keeps the first CR.
  EXPECT_EQ(Lines("a\r\r\n", kDos, 80), (V{"a\r\n"}));
  // A lone CR at the end of the file, and before Ctrl-Z.
  EXPECT_EQ(Lines("a\nb\r", kDos, 80), (V{"a\n", "b\r"}));
  EXPECT_EQ(Lines("b\r\x1A\n", kDos, 80), (V{"b\r"}));
  EXPECT_EQ(Lines("\r", kDos, 80), (V{"\r"}));
}

TEST(TextReaderTest, DosModeCarriageReturnCountsTowardTheBound) {
  EXPECT_EQ(Lines("ab\rc\n", kDos, 4), (V{"ab\r", "c\n"}));
  // The CR of a CR LF stands at the bound: the pair still reads as one LF.
  EXPECT_EQ(Lines("abc\r\nd\n", kDos, 4), (V{"abc", "\n", "d\n"}));
}

TEST(TextReaderTest, DropAllRemovesEveryCarriageReturn) {
  EXPECT_EQ(Lines("a\r\nb\rc\r\n\r\r", kAll, 80), (V{"a\n", "bc\n"}));
  EXPECT_EQ(Lines("\r\r\r", kAll, 80), V{});
  EXPECT_EQ(Lines("a\r\r\n", kAll, 80), (V{"a\n"}));
}

TEST(TextReaderTest, DropAllCarriageReturnsDoNotCountTowardTheBound) {
  EXPECT_EQ(Lines("ab\r\r\rcd\r\n", kAll, 5), (V{"abcd", "\n"}));
}

TEST(TextReaderTest, KeepsOtherControlBytes) {
  const std::string text("a\0b\x1B\xFF\n", 6);
  EXPECT_EQ(Lines(text, kDos, 80), (V{text}));
}

TEST(TextReaderTest, ReadsFromTheStartOffset) {
  const MemoryFile file("skip\nkeep\n");
  TextReader reader(file, kDos, 5);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, 80));
  EXPECT_EQ(line, "keep\n");
  EXPECT_FALSE(reader.ReadLine(line, 80));
}

TEST(TextReaderTest, ReadsARealFileFromItsStartWhereverItsPositionIs) {
  TempDir dir;
  WriteFile(dir / "f", "one\r\ntwo\r\n");
  std::optional<File> file = File::Open(dir / "f", Access::kRead, Share::kDenyNone);
  ASSERT_TRUE(file);
  std::array<char, 5> head;
  ASSERT_EQ(file->Read(head), 5);  // the descriptor's position is not the reader's
  EXPECT_EQ(Lines(*file, kDos, 80), (V{"one\n", "two\n"}));
}

TEST(TextReaderTest, ReadErrorEndsTheTextAndIsReported) {
  const std::string text = "one\r\ntwo\r\nthree\r\n";
  // The read that ends in the bad spot still hands out what came before it.
  EXPECT_EQ(Lines(MemoryFile(text).ShortReadAt(8).FailReadAt(8), kDos, 80, true),
            (V{"one\n", "two"}));
  EXPECT_EQ(Lines(MemoryFile(text).ShortReadAt(4).FailReadAt(4), kDos, 80, true), (V{"one\r"}));
  EXPECT_EQ(Lines(MemoryFile(text).FailReadAt(0), kDos, 80, true), V{});
  // A file that just ends there reads the same lines, and is no failure.
  EXPECT_EQ(Lines(text.substr(0, 8), kDos, 80), (V{"one\n", "two"}));
}

TEST(TextReaderTest, ShortReadIsReadPast) {
  // A read that gives fewer bytes than asked for is no end: only one that
  // gives nothing is, as for fgets over read().
  EXPECT_EQ(Lines(MemoryFile("one\r\ntwo\r\n").ShortReadAt(6), kDos, 80), (V{"one\n", "two\n"}));
  EXPECT_EQ(Lines(MemoryFile("one\r\ntwo\r\n").ShortReadAt(4), kDos, 80), (V{"one\n", "two\n"}));
}

// A CR standing at each position around the reader's buffer sizes, so that it
// falls last in one fill with the next byte first in the following fill.
class CarriageReturnAtBoundary : public testing::TestWithParam<std::size_t> {};

TEST_P(CarriageReturnAtBoundary, CrLfAcrossFills) {
  const std::size_t at = GetParam();
  const std::string head(at, 'x');
  const std::size_t bound = 1 << 20;
  EXPECT_EQ(Lines(head + "\r\nnext\r\n", kDos, bound), (V{head + "\n", "next\n"}));
  EXPECT_EQ(Lines(head + "\r\nnext\r\n", kAll, bound), (V{head + "\n", "next\n"}));
}

TEST_P(CarriageReturnAtBoundary, LoneCrAcrossFills) {
  const std::size_t at = GetParam();
  const std::string head(at, 'x');
  const std::size_t bound = 1 << 20;
  EXPECT_EQ(Lines(head + "\ry\n", kDos, bound), (V{head + "\ry\n"}));
  EXPECT_EQ(Lines(head + "\ry\n", kAll, bound), (V{head + "y\n"}));
  EXPECT_EQ(Lines(head + "\r\x1A", kDos, bound), (V{head + "\r"}));
}

TEST_P(CarriageReturnAtBoundary, CrLastInFile) {
  const std::string head(GetParam(), 'x');
  const std::size_t bound = 1 << 20;
  EXPECT_EQ(Lines(head + "\r", kDos, bound), (V{head + "\r"}));
  EXPECT_EQ(Lines(head + "\r", kAll, bound), (V{head}));
}

TEST_P(CarriageReturnAtBoundary, ShortLinesAcrossFills) {
  // Many short CR LF lines, so that some CR LF pair is split by every fill.
  std::string text;
  V expected;
  for (std::size_t i = 0; text.size() < GetParam() + 100; ++i) {
    const std::string line = "line " + std::to_string(i);
    text += line + "\r\n";
    expected.push_back(line + "\n");
  }
  EXPECT_EQ(Lines(text, kDos, 80), expected);
  EXPECT_EQ(Lines(text, kAll, 80), expected);
}

INSTANTIATE_TEST_SUITE_P(AroundBufferSizes, CarriageReturnAtBoundary,
                         testing::Values(4095, 4096, 8191, 65534, 65535, 65536, 131071));

TEST(TextReaderTest, LineLongerThanTheBufferSplitsAtTheBound) {
  const std::string text(70000, 'q');
  const V lines = Lines(text + "\r\n", kDos, 65536);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(65535, 'q'));
  EXPECT_EQ(lines[1], std::string(70000 - 65535, 'q') + "\n");
}

}  // namespace
}  // namespace platform
