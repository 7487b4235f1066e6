/*
 * Checks that FixedText cuts at its capacity or the first NUL, whichever comes first, and stays
 * NUL-terminated.
 */
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FixedText, CutsToCapacityAndAtNul) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"abcde", "abcde"},
      {"abcdefgh", "abcde"},
      {std::string_view("ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) {
    FixedText<5> t(c.in);
    EXPECT_EQ(t.View(), c.want) << c.in;
    EXPECT_EQ(t.CStr()[t.Size()], '\0');
  }
}

TEST(FixedText, AppendKeepsWhatFits) {
  // Four characters are held, so only two of the six appended fit.
  FixedText<6> t("John");
  t.Append(" Smith");
  EXPECT_EQ(t.View(), "John S");
}

}  // namespace
}  // namespace platform
