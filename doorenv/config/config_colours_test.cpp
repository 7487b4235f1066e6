/*
 * Checks the colour parser against exact attribute bytes, then with a renamed colour word, then
 * the filling in of defaults. The parser cases cover word order, lower case, tabs, repeated
 * backgrounds and texts without a known word, which give 0x07. The last test relies on a fresh
 * DoorContext holding 0 in its colour fields.
 */
#include "doorenv/config/config_colours.h"

#include <gtest/gtest.h>

namespace doorenv {
namespace {

TEST(ParseColour, ForegroundThenBackgroundWithBrightAndFlashing) {
  const struct {
    std::string_view text;
    std::uint8_t attribute;
  } cases[] = {
      {"BRIGHT WHITE ON BLUE", 0x1F},
      {"YELLOW", 0x06},
      {"BRIGHT YELLOW", 0x0E},
      {"FLASHING BRIGHT RED", 0x8C},
      {"GREY", 0x07},
      {"BROWN", 0x06},
      {"", 0x07},
      {"on", 0x07},
      {"bright cyan", 0x0B},
      {"red\ton\tgreen", 0x24},
      {"WHITE ON RED ON BLUE", 0x17},  // the last background wins
      {"BLUE BRIGHT", 0x09},           // BRIGHT anywhere
      {"BLACK", 0x00},
      {"BLACK ON BLACK", 0x00},
      {"MAGENTAISH", 0x07},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColour(c.text), c.attribute) << c.text;
}

TEST(ParseColour, UsesTheSessionsColourWords) {
  DoorContext door;
  FillKeywordSlots(door);
  // Renaming the slot keeps its code 4, while "red" is now an unknown word and leaves the starting
  // 0x07.
  door.ColourWords[kColourRed] = "ROT";
  EXPECT_EQ(ParseColour("rot", door.ColourWords), 0x04);
  EXPECT_EQ(ParseColour("red", door.ColourWords), 0x07);
}

TEST(ApplyColourDefaults, ReplacesOnlyZeroFields) {
  DoorContext door;
  // A value other than the fallback 0x0F, so an overwrite would show.
  door.ChatUserColour = 0x1E;
  ApplyColourDefaults(door);
  EXPECT_EQ(door.ChatUserColour, 0x1E);
  const struct {
    std::uint8_t DoorContext::*field;
    std::uint8_t expected;
  } defaults[] = {
      {&DoorContext::ChatSysopColour, 0x0C},        {&DoorContext::FileListDescriptionColour, 0x03},
      {&DoorContext::FileListNameColour, 0x0E},     {&DoorContext::FileListOfflineColour, 0x0C},
      {&DoorContext::FileListSizeColour, 0x0D},     {&DoorContext::FileListTitleColour, 0x0F},
      {&DoorContext::PagePromptColour, 0x0F},       {&DoorContext::PopupMenuTitleColour, 0x74},
      {&DoorContext::PopupMenuBorderColour, 0x70},  {&DoorContext::PopupMenuTextColour, 0x70},
      {&DoorContext::PopupMenuKeyColour, 0x7F},     {&DoorContext::PopupMenuHighlightColour, 0x07},
      {&DoorContext::PopupMenuHighKeyColour, 0x0F},
  };
  for (const auto& d : defaults) EXPECT_EQ(door.*d.field, d.expected);
  // The thirteen fields listed above and ChatUserColour, one for each colour row of the keyword
  // table.
  EXPECT_EQ(ColourSettings().size(), 14u);
}

}  // namespace
}  // namespace doorenv
