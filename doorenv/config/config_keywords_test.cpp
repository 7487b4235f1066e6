/*
 * Checks two things the keyword tables rest on: HasEverySlotOnce accepts a table with one usable
 * row for each slot in slot order, and FillKeywordSlots fills what is empty but keeps what is set.
 * The check runs on small three-slot tables, each of the bad ones broken in one way.
 */
#include "doorenv/config/config_keywords.h"

#include <gtest/gtest.h>

namespace doorenv {
namespace {

enum Slot : std::size_t { kFirst, kSecond, kThird };

struct Row {
  Slot slot;
  std::string_view text;
};

// The check the three keyword tables are compiled with.
TEST(HasEverySlotOnce, NamesEveryWayATableGoesWrong) {
  constexpr Row kWhole[] = {{kFirst, "A"}, {kSecond, "B"}, {kThird, "C"}};
  constexpr Row kMissing[] = {{kFirst, "A"}, {kThird, "C"}};
  constexpr Row kTwice[] = {{kFirst, "A"}, {kSecond, "B"}, {kSecond, "B2"}};
  constexpr Row kSwapped[] = {{kFirst, "A"}, {kThird, "C"}, {kSecond, "B"}};
  constexpr Row kSameText[] = {{kFirst, "A"}, {kSecond, "B"}, {kThird, "A"}};
  constexpr Row kNoText[] = {{kFirst, "A"}, {kSecond, ""}, {kThird, "C"}};
  // One character more than the 32 that SplitConfigLine keeps of a keyword, so a row with this
  // text could never match a line.
  constexpr std::string_view kLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456";  // 33
  constexpr Row kTooLong[] = {{kFirst, "A"}, {kSecond, kLong}, {kThird, "C"}};
  static_assert(HasEverySlotOnce(kWhole, 3));
  EXPECT_FALSE(HasEverySlotOnce(kWhole, 4));  // a slot at the end without a row
  EXPECT_FALSE(HasEverySlotOnce(kMissing, 3));
  EXPECT_FALSE(HasEverySlotOnce(kTwice, 3));
  EXPECT_FALSE(HasEverySlotOnce(kSwapped, 3));
  EXPECT_FALSE(HasEverySlotOnce(kSameText, 3));
  EXPECT_FALSE(HasEverySlotOnce(kNoText, 3));
  EXPECT_FALSE(HasEverySlotOnce(kTooLong, 3));
}

TEST(FillKeywordSlots, EmptySlotsTakeTheTablesTexts) {
  DoorContext door;
  // Set before the call, as a translated keyword would be, so it must survive.
  door.ConfigKeywords[kKeyNode] = "Knoten";
  FillKeywordSlots(door);
  EXPECT_EQ(door.ConfigKeywords[kKeyNode], "Knoten");
  EXPECT_EQ(door.ConfigKeywords[kKeyFIFOTriggerSize], "FIFOTriggerSize");
  EXPECT_EQ(door.LineKeywords[kLineRIP], "RIP");
  EXPECT_EQ(door.ColourWords[kColourFlashing], "FLASHING");
}

}  // namespace
}  // namespace doorenv
