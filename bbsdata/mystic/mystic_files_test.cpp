/*
 * Checks the Mystic side from record to file: encoding and decoding, the choice of layout, chat
 * files, node messages and pipe codes. Chat and Config build sample records, which tests encode,
 * then cut, lengthen or overwrite to get damaged input. Tests on real files share the MysticTree
 * fixture, which lays out a small board in a temporary directory and loads it through the code
 * under test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "bbsdata/mystic/chat_file.h"
#include "bbsdata/mystic/mystic_board.h"
#include "bbsdata/mystic/mystic_records.h"
#include "bbsdata/mystic/node_message.h"
#include "bbsdata/mystic/pipe_codes.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

// The fields without a parameter are fixed, so that tests can look for known values such as the
// action text.
MysticChat Chat(std::string_view name, bool active = true, bool available = true) {
  MysticChat chat;
  chat.SetNumber(MysticChatField::kActive, active);
  chat.SetText(MysticChatField::kName, name);
  chat.SetText(MysticChatField::kAction, "Reading messages");
  chat.SetText(MysticChatField::kLocation, "Springfield");
  chat.SetNumber(MysticChatField::kGender, 'F');
  chat.SetNumber(MysticChatField::kAge, 33);
  chat.SetText(MysticChatField::kBaud, "TELNET");
  chat.SetNumber(MysticChatField::kAvailable, available);
  chat.SetNumber(MysticChatField::kRoom, 2);
  return chat;
}

// Encodes to 5282 bytes, which the layout test cuts to 5120 or stretches to 5283.
MysticConfig Config(std::string_view version, std::string_view systemPath,
                    std::string_view dataPath, int nodes) {
  MysticConfig config;
  config.SetText(MysticConfigField::kDataChanged, version);
  config.SetText(MysticConfigField::kSystemPath, systemPath);
  config.SetText(MysticConfigField::kDataPath, dataPath);
  config.SetText(MysticConfigField::kBbsName, "Test Mystic BBS");
  config.SetNumber(MysticConfigField::kTelnetNodes, static_cast<std::uint32_t>(nodes));
  return config;
}

TEST(MysticRecords, TextsAreShortStrings) {
  const MysticChat chat = Chat("Alice");
  const std::string bytes = EncodeMysticChat(chat);
  ASSERT_EQ(bytes.size(), kMysticChatBytes);
  // A length byte, the characters, zeros behind them up to the next field.
  const auto& name = kMysticChatLayout[static_cast<int>(MysticChatField::kName)];
  // One length byte, five characters and 25 zeros fill the 31 bytes of a 30-character field. The
  // literal is split after \x05 because a hex escape runs on over hex digits and would swallow the
  // A.
  EXPECT_EQ(bytes.substr(name.offset, name.Bytes()),
            "\x05"
            "Alice" +
                std::string(25, '\0'));
  EXPECT_EQ(*DecodeMysticChat(bytes), chat);
  EXPECT_FALSE(DecodeMysticChat(bytes.substr(0, kMysticChatBytes - 1)));

  // Too long a text is cut to its field; a length byte past its field is
  // read as the field's size.
  MysticChat longName = Chat(std::string(40, 'n'));
  std::string cut = EncodeMysticChat(longName);
  EXPECT_EQ(DecodeMysticChat(cut)->Name(), std::string(30, 'n'));
  // 200 exceeds the field's 30: the name still stops at 30 characters, and Action is read as
  // before.
  cut[name.offset] = static_cast<char>(200);
  EXPECT_EQ(DecodeMysticChat(cut)->Name(), std::string(30, 'n'));
  EXPECT_EQ(DecodeMysticChat(cut)->Action(), "Reading messages");
}

// The version is judged before the size: the last case has only six bytes, yet its version is what
// gets reported. The size counts only once the version is right.
TEST(MysticBoard, ReadsOnlyTheKnownLayout) {
  struct Case {
    std::string bytes;
    MysticBoardProblem problem;
    std::string_view says;  // in the problem's line
  } const cases[] = {
      {EncodeMysticConfig(Config("1.10 A11", "/mystic/", "data", 4)), MysticBoardProblem::kNone,
       ""},
      {EncodeMysticConfig(Config("1.12 A47", "/mystic/", "data", 4)),
       MysticBoardProblem::kOtherVersion, "of data version \"1.12 A47\""},
      // The layout before 1.10 A11's release: the same version, 5120 bytes.
      {EncodeMysticConfig(Config("1.10 A11", "/m/", "/m/d/", 4)).substr(0, 5120),
       MysticBoardProblem::kOtherSize, "is 5120 bytes long"},
      {EncodeMysticConfig(Config("1.10 A11", "/m/", "/m/d/", 4)) + "x",
       MysticBoardProblem::kOtherSize, "is 5283 bytes long"},
      {"", MysticBoardProblem::kUnreadable, "There is no readable Mystic /m/mystic.dat"},
      {"\x08\x1b[2J\xff", MysticBoardProblem::kOtherVersion, "version \"?[2J?\""},
  };
  for (const auto& c : cases) {
    const auto read = ParseMysticConfig("/m", c.bytes);
    EXPECT_EQ(read.problem, c.problem) << c.says;
    EXPECT_EQ(read.board.has_value(), c.problem == MysticBoardProblem::kNone);
    const std::string line = MysticBoardProblemText(read, "/m");
    // For kNone the line is empty, and finding the empty text in it still succeeds at 0.
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    if (c.problem == MysticBoardProblem::kOtherVersion ||
        c.problem == MysticBoardProblem::kOtherSize) {
      EXPECT_NE(line.find("1.10 A11, 5282 bytes"), std::string::npos) << line;
    }
  }
  const auto board = *ParseMysticConfig("/m", cases[0].bytes).board;
  EXPECT_EQ(board.systemPath, "/mystic/");
  EXPECT_EQ(board.dataPath, "/m/data/");  // relative: below the root
  EXPECT_EQ(board.name, "Test Mystic BBS");
  EXPECT_EQ(board.nodeCount, 4);
  EXPECT_EQ(board.ChatPath(3), "/m/data/chat3.dat");
  EXPECT_EQ(board.MessagePath(12), "/mystic/temp12/chat.tmp");
}

// Googletest makes a new fixture for each test, so each starts with a fresh tree: three nodes,
// temp2 for messages to node 2, and no temp3.
class MysticTree : public ::testing::Test {
 protected:
  MysticTree() {
    MakeDir(dir / "data");
    MakeDir(dir / "temp2");
    WriteFile(dir / "mystic.dat",
              EncodeMysticConfig(Config("1.10 A11", dir.path() + "/", dir.path() + "/data/", 3)));
    board = *LoadMysticBoard(dir.path()).board;
  }
  TempDir dir;
  MysticBoard board;
};

TEST_F(MysticTree, ChatFiles) {
  WriteFile(board.ChatPath(1), EncodeMysticChat(Chat("Alice")));
  WriteFile(board.ChatPath(2), EncodeMysticChat(Chat("Bob")).substr(0, 50));  // torn
  const auto first = ReadMysticChat(board, 1);
  ASSERT_EQ(first.result, MysticChatRead::kRead);
  EXPECT_EQ(first.chat.Name(), "Alice");
  EXPECT_TRUE(first.chat.Active());
  // The 50 bytes stay short on every try, so this call uses up all its attempts before it gives
  // up.
  EXPECT_EQ(ReadMysticChat(board, 2).result, MysticChatRead::kUnreadable);
  EXPECT_EQ(ReadMysticChat(board, 3).result, MysticChatRead::kNoFile);
  // Nodes start at 1; 0 is answered without looking for a file.
  EXPECT_EQ(ReadMysticChat(board, 0).result, MysticChatRead::kNoFile);
}

TEST_F(MysticTree, NodeMessagesAreAppendedWhole) {
  MysticNodeMessage message;
  message.SetNumber(MysticMessageField::kFromNode, 1);
  message.SetText(MysticMessageField::kFromWho, "Alice");
  message.SetText(MysticMessageField::kToWho, "Bob");
  message.SetText(MysticMessageField::kMessage, "hello");
  message.SetNumber(MysticMessageField::kMsgType, kMysticUserMessage);
  // Filler of one record's length, not a real record: sending must keep these bytes as they are
  // and add its own behind them.
  const std::string waiting(kMysticNodeMessageBytes, 'w');
  WriteFile(board.MessagePath(2), waiting);
  ASSERT_TRUE(SendMysticNodeMessage(board, 2, message));
  EXPECT_EQ(ReadFile(board.MessagePath(2)), waiting + EncodeMysticNodeMessage(message));

  EXPECT_FALSE(SendMysticNodeMessage(board, 3, message));  // no temp3: never made
  EXPECT_EQ(platform::test::Entries(dir.path()).count("temp3"), 0u);

  ::unlink(board.MessagePath(2).c_str());
  // The link points to a file that does not exist. The send must fail and not create the target
  // through the link, which the listing confirms.
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), board.MessagePath(2).c_str()), 0);
  EXPECT_FALSE(SendMysticNodeMessage(board, 2, message));
  EXPECT_EQ(platform::test::Entries(dir.path()).count("elsewhere"), 0u);
}

// Compares three treatments of one text. Stripping removes |12 and |00 but leaves |CL and |24; the
// literal form turns each bar into |PI, so "a|1" becomes "a|PI1"; the plain name loses the
// stripped codes, the remaining bars and control bytes, so an escape sequence keeps its visible
// "[2J".
TEST(MysticPipeCodes, AsTheHostReadsThem) {
  struct Case {
    std::string_view text, stripped, literal, name;
  } const cases[] = {
      {"|12Alice|00", "Alice", "|PI12Alice|PI00", "Alice"},
      {"|CLhi|PA", "|CLhi|PA", "|PICLhi|PIPA", "CLhiPA"},
      {"|24 |[X10", "|24 |[X10", "|PI24 |PI[X10", "24 [X10"},
      {"a|1", "a|1", "a|PI1", "a1"},  // a bar in the last two places starts no code
      {"x\x1b[2J\x07|", "x\x1b[2J\x07|", "x\x1b[2J\x07|PI", "x[2J"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MysticStripPipes(c.text), c.stripped) << c.text;
    EXPECT_EQ(MysticLiteralText(c.text), c.literal) << c.text;
    EXPECT_EQ(MysticPlainName(c.text), c.name) << c.text;
  }
}

}  // namespace
}  // namespace bbsdata
