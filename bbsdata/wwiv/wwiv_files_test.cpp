/*
 * Checks the JSON parser, the board configuration, the user list, the location texts and the
 * instance messages. Tests that need files build them in a temporary directory of their own, so
 * they share no state and can run in any order. Expected texts are spelled out byte by byte where
 * the encoding matters, as UTF-8 for decoded escapes and as single bytes for the host's own
 * characters.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bbsdata/wwiv/instance_message.h"
#include "bbsdata/wwiv/json_value.h"
#include "bbsdata/wwiv/location_text.h"
#include "bbsdata/wwiv/user_list.h"
#include "bbsdata/wwiv/wwiv_board.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

// Sorted, because readdir gives entries in no fixed order and the caller compares whole lists.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = ::readdir(d)) {
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(JsonValue, ParsesWhatTheHostWrites) {
  const auto v = JsonValue::Parse(
      " {\"a\": [1, -2.5e1, true, null, {\"b\": \"x\\u00e9\\ud83d\\ude00\\n\\\"\"}], \"c\": {}} ");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Member("a")->Size(), 5u);
  EXPECT_EQ(v->Member("a")->At(1)->Number(), -25.0);
  EXPECT_EQ(v->Member("a")->At(4)->Member("b")->String(), "x\xC3\xA9\xF0\x9F\x98\x80\n\"");
  EXPECT_EQ(v->Member("missing"), nullptr);
  // Each text breaks the grammar in its own way: nothing at all, an unclosed object, a trailing
  // comma, a missing colon, a raw control character, a malformed number, a second value, a cut-off
  // word.
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "\"\x01\"", "01x", "[1] 2", "nul"}) {
    EXPECT_FALSE(JsonValue::Parse(bad)) << bad;
  }
  // The brackets balance, so only the nesting limit can refuse this text.
  EXPECT_FALSE(JsonValue::Parse(std::string(100, '[') + std::string(100, ']')));  // too deep
  // Byte 0xE9 alone is not valid UTF-8, yet it must pass through quoting unchanged.
  EXPECT_EQ(JsonQuoted("a\"b\\c\x01\xE9"), "\"a\\\"b\\\\c\\u0001\xE9\"");
}

TEST(JsonValue, AC1ControlEscapeIsNoControl) {
  // As Unicode, \u009b is the terminal's CSI; a CP437 byte 0x9B stays.
  const auto v = JsonValue::Parse("[\"a\\u009b2J\\u0080\\u00a0\x9B\"]");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->At(0)->String(), "a?2J?\xC2\xA0\x9B");
}

TEST(WwivBoard, ConfigJson) {
  const auto board = ParseWwivConfig(
      "/bbs", R"({"version": 1, "config": {"systemname": "My |#1WWIV", "datadir": "dat/",
                  "scratchdir_format": "e/scratch/%n/%n", "maxusers": 500}})");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->dataDir, "/bbs/dat/");
  EXPECT_EQ(board->systemName, "My |#1WWIV");
  EXPECT_EQ(board->ScratchDir(12), "/bbs/e/scratch/12/12");
  EXPECT_EQ(board->maxUsers, 500);
  // An absolute data directory is not put below the root, and the root's own separator is not
  // doubled.
  const auto plain = ParseWwivConfig("/bbs/", R"({"config": {"datadir": "/abs/data"}})");
  EXPECT_EQ(plain->dataDir, "/abs/data/");
  EXPECT_EQ(plain->ScratchDir(3), "/bbs/e/3/scratch");  // the host's stock pattern
  EXPECT_FALSE(ParseWwivConfig("/bbs", R"({"version": 1})"));
  EXPECT_FALSE(ParseWwivConfig("/bbs", "not json"));
}

TEST(WwivUserList, HandlesAndProperNames) {
  TempDir dir;
  // Record 0 belongs to no user, so the first handle lands at offset 1024 as user 1.
  std::string users(1024, '\0');
  for (const char* handle : {"SAM SYSOP", "MARY-JO O'NEIL.JR"}) {
    std::string record(1024, '\0');
    record.replace(0, std::strlen(handle), handle);
    users += record;
  }
  users += std::string(1024, 'X');  // a handle without its NUL
  users += "SHORT";                 // not a whole record
  WriteFile(dir / "user.lst", users);
  EXPECT_EQ(WwivUserHandle(dir.path(), 1), "SAM SYSOP");
  EXPECT_EQ(WwivUserHandle(dir.path(), 3), std::string(30, 'X'));
  EXPECT_EQ(WwivUserHandle(dir.path(), 4), "");
  EXPECT_EQ(WwivUserHandle(dir.path(), 0), "");
  EXPECT_EQ(WwivProperName(WwivUserHandle(dir.path(), 2)), "Mary-Jo O'neil.Jr");
  // Both spaces are kept, and the letter after the second still gets its capital.
  EXPECT_EQ(WwivProperName("sAM  sysop"), "Sam  Sysop");
}

TEST(WwivLocation, TextsAndChains) {
  // The literal is split after \x03 because the digit and the "d" that follow would otherwise be
  // read as part of the hex escape. "|x1" is no colour code and stays.
  EXPECT_EQ(WwivStripColours("|#2Look|15about \x03"
                             "3door |x1 \x1b[1;33mgold\x1b[0m!"),
            "Lookabout door |x1 gold!");
  const std::string chains =
      R"({"version":1,"chains":[{"description":"|#1Trade"},{"filename":"x"}]})";
  EXPECT_EQ(WwivChainDescription(chains, 1), "Trade");
  // Chain 2 exists but has no description, which gives an empty text; a number with no chain gives
  // nothing at all.
  EXPECT_EQ(WwivChainDescription(chains, 2), "");
  EXPECT_EQ(WwivChainDescription(chains, 3), std::nullopt);
  EXPECT_EQ(WwivChainDescription(chains, 0), std::nullopt);

  TempDir dir;
  WriteFile(dir / "chains.json", chains);
  auto at = [&](std::uint16_t loc, std::uint16_t subloc) {
    WwivInstanceRecord r;
    r.Set(WwivInstanceField::kLoc, loc);
    r.Set(WwivInstanceField::kSubLoc, subloc);
    return WwivLocationText(dir.path(), r);
  };
  EXPECT_EQ(at(3, 0), "Main Menu");
  EXPECT_EQ(at(5, 1), "Chains: Door: Trade");
  // No chain 9 exists, so the text falls back to the bare location.
  EXPECT_EQ(at(5, 9), "Chains");
  EXPECT_EQ(at(0, 0), "Offline");
  EXPECT_EQ(at(49, 0), "In QWK");
  EXPECT_EQ(at(47, 0), "Unknown BBS Location!");
  EXPECT_EQ(at(5003, 0), "WWIV Chatroom");
  EXPECT_EQ(at(65535, 0), "Waiting for Call");
}

TEST(WwivInstanceMessage, AppearsWholeUnderAFreeName) {
  TempDir dir;
  WriteFile(dir / "msg0.json", "old");
  WriteFile(dir / "msg2.json", "old too");
  WwivInstanceMessage m{1, 7, 2, 1700000000, "Bob says: \"hi\""};
  EXPECT_EQ(FormatWwivInstanceMessage(m),
            "{\n    \"message_type\": \"user\",\n    \"from_instance\": 1,\n"
            "    \"from_user\": 7,\n    \"dest_inst\": 2,\n    \"daten\": 1700000000,\n"
            "    \"message\": \"Bob says: \\\"hi\\\"\"\n}");
  // Numbers 0 and 2 are taken, so the first message fills the gap at 1 and the next goes to 3.
  EXPECT_EQ(SendWwivInstanceMessage(dir.path(), m), "msg1.json");
  EXPECT_EQ(SendWwivInstanceMessage(dir.path(), m), "msg3.json");
  EXPECT_EQ(ReadFile(dir / "msg0.json"), "old");
  EXPECT_EQ(ReadFile(dir / "msg2.json"), "old too");
  const auto parsed = JsonValue::Parse(ReadFile(dir / "msg3.json"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Member("message")->String(), "Bob says: \"hi\"");
  // Nothing else is left in the directory.
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"msg0.json", "msg1.json", "msg2.json", "msg3.json"}));
  // A missing directory makes the send fail with no name.
  EXPECT_EQ(SendWwivInstanceMessage(dir / "missing", m), std::nullopt);
}

// A bar that would open a code is replaced by byte B3, the CP437 vertical line, so the reader
// still sees a bar but the host finds no code.
TEST(WwivPlainMessageText, NoCodeOfTheHostActs) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"Say \"hi\" | bye |", "Say \"hi\" | bye |"},  // a '|' that opens nothing stays
      {"|[2J|#1|12|@n|{x",
       "\xB3[2J\xB3#1\xB3"
       "12\xB3@n\xB3{x"},
      {"Bob\x03"
       "5x\x1b[2J\x0F\x0FZ\x7f",
       "Bobx[2JZ"},  // heart code, ESC, Ctrl-O go
      {"|\x1b#1 |\x03"
       "1#2",
       "\xB3#1 \xB3#2"},  // codes left once controls go
      {"\x03", ""},
  };
  // Controls must go before bars are judged: in "|\x1b#1" the bar and "#1" only meet once the ESC
  // is dropped.
  for (const auto& c : cases) EXPECT_EQ(WwivPlainMessageText(c.in), c.want) << c.in;
  // The formatter cleans the message itself, so a raw text handed to it comes out with the ESC
  // gone and the bar replaced.
  WwivInstanceMessage m{1, 7, 2, 1700000000, "Ann\x1b[5m says: |@n"};
  EXPECT_NE(FormatWwivInstanceMessage(m).find("\"message\": \"Ann[5m says: \xB3@n\""),
            std::string::npos);
}

}  // namespace
}  // namespace bbsdata
