/*
 * Checks both directions of the file exchange with the ENiGMA module: the status text the door
 * reads and the page files it leaves. The status parser is tried on texts in memory first, then
 * through a temporary directory where the file is absent, whole and cut short in turn. The page
 * tests compare complete texts and directory listings, so a stray byte or leftover file fails
 * them. Times are passed in as fixed numbers, so no result depends on the clock.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include "bbsdata/enigma/bridge_page.h"
#include "bbsdata/enigma/bridge_status.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::Entries;
using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

// As the module writes it (hosts/enigma/test/bridge.test.js), in code page
// 437.
constexpr std::string_view kStatus =
    "LOOKABOUT-ENIGMA 1\n"
    "board\tTest ENiGMA BBS\n"
    "nodes\t7\n"
    "node\t1\t1\t1\t1\t0\tSamSysop\tSam Sysop\tZ\x81rich\tMain Menu\n"
    "node\t2\t1\t1\t1\t12\tAlice\tAlice Caller\tSpringfield\tDoors Menu\n"
    "node\t3\t0\t1\t1\t0\t\t\t\tLogin\n"
    "node\t4\t1\t0\t0\t0\tHidden\t\t\tChat\n"
    "end\n";

// Empty text fields are valid and come back as empty strings, as node 3 shows, and a byte above
// 0x7F passes through unconverted in node 1. Node 5 has no line although the count is 7, so its
// lookup gives null.
TEST(EnigmaStatus, ReadsEveryField) {
  const auto status = ParseEnigmaStatus(kStatus);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->boardName, "Test ENiGMA BBS");
  EXPECT_EQ(status->nodeCount, 7);
  ASSERT_EQ(status->nodes.size(), 4u);
  const EnigmaNode* alice = status->Node(2);
  ASSERT_NE(alice, nullptr);
  EXPECT_TRUE(alice->authenticated && alice->available && alice->visible);
  EXPECT_EQ(alice->minutesOn, 12);
  EXPECT_EQ(alice->userName, "Alice");
  EXPECT_EQ(alice->realName, "Alice Caller");
  EXPECT_EQ(alice->location, "Springfield");
  EXPECT_EQ(alice->activity, "Doors Menu");
  EXPECT_EQ(status->Node(1)->location, "Z\x81rich");
  const EnigmaNode* login = status->Node(3);
  EXPECT_FALSE(login->authenticated);
  EXPECT_EQ(login->userName, "");
  EXPECT_EQ(login->activity, "Login");
  EXPECT_FALSE(status->Node(4)->visible);
  EXPECT_FALSE(status->Node(4)->available);
  EXPECT_EQ(status->Node(5), nullptr);
}

// Header, board, count and end are the least a file can hold, and the board's name may be empty.
TEST(EnigmaStatus, NoNodesIsABoardWithNobodyOn) {
  const auto status = ParseEnigmaStatus("LOOKABOUT-ENIGMA 1\nboard\t\nnodes\t4\nend\n");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->nodeCount, 4);
  EXPECT_TRUE(status->nodes.empty());
}

// The text head + node2 + "end\n" would parse, so a case built on these parts fails for its own
// fault alone. With a count of 4, node 5 is one too far; node 1 after node 2 breaks the rising
// order.
TEST(EnigmaStatus, AnythingElseIsNoStatusFile) {
  const std::string node2 = "node\t2\t1\t1\t1\t0\tA\t\t\tMenu\n";
  const std::string head = "LOOKABOUT-ENIGMA 1\nboard\tB\nnodes\t4\n";
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another version", "LOOKABOUT-ENIGMA 2\nboard\tB\nnodes\t4\nend\n"},
      {"cut short (no end)", head + node2},
      {"last line end without its LF", head + node2 + "end"},
      {"a line after end", head + "end\n" + node2},
      {"CR LF lines", "LOOKABOUT-ENIGMA 1\r\nboard\tB\r\nnodes\t4\r\nend\r\n"},
      {"a field less", head + "node\t2\t1\t1\t1\t0\tA\t\tMenu\nend\n"},
      {"a field more", head + "node\t2\t1\t1\t1\t0\tA\t\t\tMenu\tx\nend\n"},
      {"a flag 2", head + "node\t2\t1\t2\t1\t0\tA\t\t\tMenu\nend\n"},
      {"node 0", head + "node\t0\t1\t1\t1\t0\tA\t\t\tMenu\nend\n"},
      {"node 02", head + "node\t02\t1\t1\t1\t0\tA\t\t\tMenu\nend\n"},
      {"node +2", head + "node\t+2\t1\t1\t1\t0\tA\t\t\tMenu\nend\n"},
      {"node past the count", head + "node\t5\t1\t1\t1\t0\tA\t\t\tMenu\nend\n"},
      {"nodes out of order", head + node2 + "node\t1\t1\t1\t1\t0\tS\t\t\tMenu\nend\n"},
      {"a node twice", head + node2 + node2 + "end\n"},
      {"minutes -1", head + "node\t2\t1\t1\t1\t-1\tA\t\t\tMenu\nend\n"},
      {"an escape in a name", head + "node\t2\t1\t1\t1\t0\tA\x1b[2J\t\t\tMenu\nend\n"},
      {"node count 0", "LOOKABOUT-ENIGMA 1\nboard\tB\nnodes\t0\nend\n"},
      {"node count missing", "LOOKABOUT-ENIGMA 1\nboard\tB\nend\n"},
      {"lines swapped", "LOOKABOUT-ENIGMA 1\nnodes\t4\nboard\tB\nend\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseEnigmaStatus(c.text)) << c.why;
  }
}

// Sets access and modification time alike. It returns void because ASSERT_EQ leaves the function
// with a bare return; that ends this helper, not the test that called it.
void SetStamp(const std::string& path, std::time_t when) {
  const struct utimbuf times = {when, when};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(EnigmaStatus, ReadFromTheDirectoryWithItsStamp) {
  TempDir dir;
  EXPECT_EQ(ReadEnigmaStatus(dir.path()).result, EnigmaStatusRead::kMissing);
  WriteFile(dir / "nodes.txt", kStatus);
  SetStamp(dir / "nodes.txt", 1798200000);
  const auto reading = ReadEnigmaStatus(dir.path());
  ASSERT_EQ(reading.result, EnigmaStatusRead::kRead);
  EXPECT_EQ(reading.modified, 1798200000);
  EXPECT_EQ(reading.status.nodes.size(), 4u);
  // The first 60 bytes hold the three head lines (49 bytes) and 11 bytes of the first node line,
  // so the text ends in a tab and not in LF.
  WriteFile(dir / "nodes.txt", std::string(kStatus.substr(0, 60)));
  EXPECT_EQ(ReadEnigmaStatus(dir.path()).result, EnigmaStatusRead::kDamaged);
}

// The limit itself still counts as fresh: 1090 - 1000 is 90, which is not more than 90, while 91
// is.
TEST(EnigmaStatus, StaleAfterThreeMissedRefreshes) {
  EXPECT_FALSE(EnigmaStatusIsStale(1000, 1000));
  EXPECT_FALSE(EnigmaStatusIsStale(1000, 1090));
  EXPECT_TRUE(EnigmaStatusIsStale(1000, 1091));
  EXPECT_FALSE(EnigmaStatusIsStale(1000, 900));  // a clock behind the module's
}

TEST(EnigmaPage, WrittenWholeUnderANameOfItsOwn) {
  TempDir dir;
  MakeDir(dir / "pages");
  const EnigmaPage page{3, 2, "Alice", "Hi \x82 |04 there"};
  const auto first = SendEnigmaPage(dir.path(), page, 1798200000);
  const auto second = SendEnigmaPage(dir.path(), page, 1798200000);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, "1798200000-2-0.page");
  EXPECT_EQ(*second, "1798200000-2-1.page");
  EXPECT_EQ(Entries(dir / "pages"),
            (std::set<std::string>{"1798200000-2-0.page", "1798200000-2-1.page"}));
  EXPECT_EQ(ReadFile(dir / "pages/1798200000-2-0.page"),
            "LOOKABOUT-PAGE 1\nto\t3\nfrom\t2\nsender\tAlice\nmessage\tHi \x82 |04 there\nend\n");
}

// Replacement is byte for byte: a, CR, b, ESC, DEL give a, space, b and two spaces, and the file
// keeps its six lines.
TEST(EnigmaPage, AControlByteCannotEndALine) {
  EXPECT_EQ(FormatEnigmaPage({3, 2, "Al\tice\n", "a\rb\x1b\x7f"}),
            "LOOKABOUT-PAGE 1\nto\t3\nfrom\t2\nsender\tAl ice \nmessage\ta b  \nend\n");
}

// The listing stays empty, so sending neither makes the missing directory nor leaves the page
// elsewhere in dir.
TEST(EnigmaPage, NoPagesDirectoryNoPage) {
  TempDir dir;
  EXPECT_FALSE(SendEnigmaPage(dir.path(), {3, 2, "Alice", "Hi"}, 1798200000));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace bbsdata
