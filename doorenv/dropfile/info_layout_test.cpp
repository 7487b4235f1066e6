/*
 * Checks the layout tables for the consistency the row-by-row reader relies on, then runs that
 * reader on small tables made up here. Each case pairs an in-memory file with a fresh DoorContext,
 * so the fields and slots it checks come from that case's text alone. The last test covers the
 * field setters that converted values pass through.
 */
#include "doorenv/dropfile/info_layout.h"

#include <gtest/gtest.h>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

struct NamedLayout {
  const char* name;
  std::span<const LayoutRow> rows;
};

const NamedLayout kLayouts[] = {
    {"DORINFOn.DEF", DorinfoLayout()},        {"DOOR.SYS", DoorSysLayout()},
    {"DOOR.SYS short", DoorSysShortLayout()}, {"CHAIN.TXT", ChainTxtLayout()},
    {"SFDOORS.DAT", SfdoorsDatLayout()},      {"CALLINFO.BBS", CallinfoBbsLayout()},
};

// The write-back walks these rows by line number, slot and field: they must
// be complete and consistent.
TEST(Layouts, RowsAreNumberedInOrderAndDeclareWhatTheySet) {
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
      const LayoutRow& row = layout.rows[i];
      EXPECT_EQ(row.line, static_cast<int>(i) + 1);
      // ReadLayout keeps a line whenever a slot is set, while BoundOf picks the shorter default
      // bound by kSlot alone. A kSlot row without a slot would be read and dropped.
      EXPECT_EQ(row.as == ReadAs::kSlot, row.slot != kNoSlot) << row.line;
      if (row.slot != kNoSlot) {
        EXPECT_GE(row.slot, 0);
        // ReadLayout indexes SavedLines with the slot and does not check its range.
        EXPECT_LT(row.slot, kSavedLineSlots);
      }
      const bool convertsIntoField =
          row.as != ReadAs::kSlot && row.as != ReadAs::kSkipped && row.as != ReadAs::kSpecial;
      if (convertsIntoField) {
        EXPECT_NE(row.field, Field::kNone) << row.line;
      }
      if (row.as == ReadAs::kSpecial) {
        // ReadLayout passes over a null effect, so the row's line would be lost without an error.
        EXPECT_NE(row.effect, nullptr) << row.line;
      }
      if (row.as == ReadAs::kText || row.as == ReadAs::kName || row.as == ReadAs::kRaw) {
        EXPECT_TRUE(IsTextField(row.field)) << row.line;
        // InfoText cuts to n characters, so an n left at 0 would store an empty text.
        EXPECT_GT(row.n, 0u) << row.line;
      }
    }
  }
  // A table that lost its last rows would still be numbered in order; the sizes catch that.
  EXPECT_EQ(DorinfoLayout().size(), 12u);
  EXPECT_EQ(DoorSysLayout().size(), 52u);
  EXPECT_EQ(DoorSysShortLayout().size(), 5u);
  EXPECT_EQ(ChainTxtLayout().size(), 30u);
  EXPECT_EQ(SfdoorsDatLayout().size(), 33u);
  EXPECT_EQ(CallinfoBbsLayout().size(), 31u);
}

TEST(ReadLayout, PresenceOfMissingLines) {
  const LayoutRow rows[] = {
      {.line = 1, .as = ReadAs::kNumber, .field = Field::kSecurity},
      {.line = 2, .as = ReadAs::kSlot, .slot = 3, .presence = Presence::kOptional},
      {.line = 3, .as = ReadAs::kSlot, .slot = 4, .presence = Presence::kLast},
      {.line = 4, .as = ReadAs::kNumber, .field = Field::kTimeLeft},  // only after a kLast row
  };
  const struct {
    std::string text;
    bool read;
    std::uint16_t security;
    std::string slot3;
    std::int16_t timeLeft;
  } cases[] = {
      {"", false, 0, "", 0},
      {"7\r\n", true, 7, "", 0},
      {"7\r\nx\r\n", true, 7, "x\n", 0},
      {"7\r\nx\r\ny\r\n", false, 7, "x\n", 0},  // past the last-form row lines are required again
      {"7\r\nx\r\ny\r\n9\r\n", true, 7, "x\n", 9},
  };
  for (const auto& c : cases) {
    const platform::MemoryFile file(c.text);
    DoorContext door;
    InfoFileReader reader(file);
    EXPECT_EQ(reader.ReadLayout(rows, door), c.read) << c.text;
    // A failed read leaves what earlier rows stored, such as 7 in Security in the fourth case, so
    // values are compared only after success.
    if (!c.read) continue;
    EXPECT_EQ(door.Security, c.security) << c.text;
    EXPECT_EQ(door.SavedLines[3], c.slot3) << c.text;
    EXPECT_EQ(door.TimeLeft, c.timeLeft) << c.text;
  }
}

TEST(ReadLayout, KeptLinesStayOneLine) {
  // What a slot keeps goes back at exit as it stands: it must end in a line
  // end and the line after it must still be read as the next line.
  const LayoutRow rows[] = {
      {.line = 1, .as = ReadAs::kSlot, .slot = 0},
      {.line = 2, .as = ReadAs::kSlot, .slot = 1, .bound = kInfoLineBound},
      {.line = 3, .as = ReadAs::kNumber, .field = Field::kSecurity, .presence = Presence::kLast},
  };
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
    std::string slot0, slot1;
    std::uint16_t security;
  } cases[] = {
      {"plain lines", "a\r\nb\r\n7\r\n", "a\n", "b\n", 7},
      {"a line longer than the read is cut, its rest passed over",
       std::string(100, 'x') + "\r\nb\r\n7\r\n", std::string(78, 'x') + "\n", "b\n", 7},
      {"a line of exactly 78 characters fits", std::string(78, 'x') + "\r\nb\r\n7\r\n",
       std::string(78, 'x') + "\n", "b\n", 7},
      {"a whole read longer than the slot keeps 79 characters",
       "a\r\n" + std::string(200, 'y') + "\r\n7\r\n", "a\n", std::string(79, 'y') + "\n", 7},
      {"a NUL ends the text, not the line", "a\0b\r\nc\r\n7\r\n"s, "a\n", "c\n", 7},
      {"the last line without its line end", "a\r\nb", "a\n", "b\n", 0},
  };
  for (const auto& c : cases) {
    const platform::MemoryFile file(c.text);
    DoorContext door;
    InfoFileReader reader(file);
    ASSERT_TRUE(reader.ReadLayout(rows, door)) << c.what;
    EXPECT_EQ(door.SavedLines[0], c.slot0) << c.what;
    EXPECT_EQ(door.SavedLines[1], c.slot1) << c.what;
    EXPECT_EQ(door.Security, c.security) << c.what;
  }
}

TEST(ReadLayout, ALineLongerThanItsReadDoesNotShiftTheRest) {
  // CHAIN.TXT reads its names with short bounds: a longer name is cut, and
  // the line after it is still the security level.
  const LayoutRow rows[] = {
      {.line = 1, .as = ReadAs::kName, .n = 34, .field = Field::kUserName, .bound = 12},
      {.line = 2, .as = ReadAs::kNumber, .field = Field::kSecurity},
  };
  // Bound 12 lets 11 characters through, so the 20-character name becomes "Johnathan Q". Of 600 A,
  // 589 remain, which SkipRestOfLine passes over in three reads of at most 254 characters.
  for (const std::string& name :
       {std::string("JOHN"), std::string("JOHNATHAN Q SMITHERS"), std::string(600, 'A')}) {
    const platform::MemoryFile file(name + "\r\n7\r\n");
    DoorContext door;
    InfoFileReader reader(file);
    ASSERT_TRUE(reader.ReadLayout(rows, door)) << name;
    EXPECT_EQ(door.UserName.Size(), std::min<std::size_t>(name.size(), 11)) << name;
    EXPECT_EQ(door.Security, 7) << name;
  }
}

TEST(Fields, NumbersKeepTheirWidthAndTextsTheirLength) {
  DoorContext door;
  SetFieldNumber(door, Field::kSecurity, 70000);
  // Only the low 16 bits stay: 4464.
  EXPECT_EQ(FieldNumber(door, Field::kSecurity), 70000 - 65536);
  SetFieldNumber(door, Field::kComPort, 255);
  EXPECT_EQ(FieldNumber(door, Field::kComPort), -1);
  SetFieldNumber(door, Field::kModemBPS, -1);
  EXPECT_EQ(FieldNumber(door, Field::kModemBPS), 4294967295);
  SetFieldText(door, Field::kCity, std::string(30, 'c'));
  EXPECT_EQ(FieldText(door, Field::kCity), std::string(25, 'c'));
  // Setting a field with the wrong kind of value changes nothing, so the earlier values must still
  // be there.
  SetFieldText(door, Field::kSecurity, "ignored");
  SetFieldNumber(door, Field::kCity, 5);
  EXPECT_EQ(FieldNumber(door, Field::kSecurity), 70000 - 65536);
  EXPECT_EQ(FieldText(door, Field::kCity), std::string(25, 'c'));
  EXPECT_TRUE(IsTextField(Field::kPassword));
  EXPECT_FALSE(IsTextField(Field::kNode));
  EXPECT_FALSE(IsTextField(Field::kNone));
}

}  // namespace
}  // namespace doorenv
