#include "platform/text_writer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextWriterTest, LineFeedsBecomeCrLf) {
  EXPECT_EQ(ToTextMode("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(ToTextMode("\n\n"), "\r\n\r\n");
  EXPECT_EQ(ToTextMode("no line end"), "no line end");
  EXPECT_EQ(ToTextMode(""), "");
}

TEST(TextWriterTest, ExistingCarriageReturnIsKept) {
  // As DOS text mode: the CR already there stays, the LF gets its own.
  EXPECT_EQ(ToTextMode("a\r\n"), "a\r\r\n");
  EXPECT_EQ(ToTextMode("a\rb"), "a\rb");
}

TEST(TextWriterTest, OtherBytesUnchanged) {
  const std::string text("\0\x1A\xFF\n", 4);
  EXPECT_EQ(ToTextMode(text), std::string("\0\x1A\xFF\r\n", 5));
}

}  // namespace
}  // namespace platform
