/*
 * Checks the .ini reader, the board loaded through it, the texts for a node's state and the
 * messages left for a node. The fixture builds a small board in a temporary directory, so its
 * tests go through real files, and a test adds what else it needs, such as node.dab, status.ini or
 * name.dat. The expected texts are those of a default SbbsTexts. Two helpers build the bytes of
 * node.dab and read the message bit back out of them.
 */
#include "bbsdata/synchronet/sbbs_board.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "bbsdata/synchronet/node_message.h"
#include "bbsdata/synchronet/node_record.h"
#include "bbsdata/synchronet/node_texts.h"
#include "bbsdata/synchronet/sbbs_ini.h"
#include "bbsdata/synchronet/user_names.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

TEST(SbbsIni, AsTheHostReadsIt) {
  // The junk line has neither '=' nor ':' and is dropped. The key 3 stands under a second
  // [node_dir], which a look-up by name does not reach. The data line uses the colon form, so its
  // quotes are removed and \x41 becomes 'A'.
  const SbbsIni ini = SbbsIni::Parse(
      "name = My BBS  \r\nNAME=second\n; comment\n[Node_Dir]\n\t1=../node1/\n\t2 = ../node2/\n"
      "junk line\n[dir]\n\tdata : "
      "\"/srv/d\\x41ta/\"\n[node_dir]\n\t3=../other/\n!eof\n[late]\nx=1\n");
  EXPECT_EQ(ini.Get("", "name"), "My BBS");  // the first key wins, blanks trimmed
  EXPECT_EQ(ini.Keys("node_dir"), (std::vector<std::string>{"1", "2"}));  // the first section
  EXPECT_EQ(ini.Get("NODE_DIR", "2"), "../node2/");
  EXPECT_EQ(ini.Get("dir", "data"), "/srv/dAta/");
  EXPECT_EQ(ini.Get("late", "x"), std::nullopt);  // after !eof
  EXPECT_EQ(ini.Get("dir", "name"), std::nullopt);
}

class SbbsBoardTest : public ::testing::Test {
 protected:
  // The files have to be in place before LoadSbbsBoard runs, since it reads them once and gives no
  // board without main.ini. No node.dab or status.ini is written here, so a test that depends on
  // one writes it first.
  void SetUp() override {
    for (const char* d : {"ctrl", "data", "data/user", "data/msgs", "node1", "node2"}) {
      MakeDir(dir_ / d);
    }
    WriteFile(dir_ / "ctrl/main.ini",
              "name=Test BBS\noperator=Sam\n[node_dir]\n1=../node1/\n2=../node2/\n");
    // [sec:MAIN] lacks the prog: prefix, so two programs come out: ONE, which aux 1 names, and
    // TWO, which aux 2 names.
    WriteFile(dir_ / "ctrl/xtrn.ini",
              "[sec:MAIN]\nname=Main\n[prog:MAIN:ONE]\nname=First Door\n"
              "[prog:MAIN:TWO]\ncmd=two\n");
    WriteFile(dir_ / "ctrl/chat.ini", "[guru:GURU]\nname=The Guru\n");
    board_ = *LoadSbbsBoard(dir_ / "ctrl");
  }
  TempDir dir_;
  SbbsBoard board_;
};

TEST_F(SbbsBoardTest, MainIniAndPrograms) {
  EXPECT_EQ(board_.name, "Test BBS");
  EXPECT_EQ(board_.NodeCount(), 2);
  EXPECT_EQ(board_.dataDir, dir_ / "ctrl/../data/");  // the host's default
  EXPECT_EQ(board_.nodeDirs[1], dir_ / "ctrl/../node2/");
  ASSERT_EQ(board_.programs.size(), 2u);
  EXPECT_EQ(board_.programs[1].name, "TWO");  // no name: the code
  EXPECT_FALSE(LoadSbbsBoard(dir_ / "data"));
}

TEST_F(SbbsBoardTest, UserNames) {
  // A full record is 25 bytes of name, filled up with byte 3, then CR LF. The second is nothing
  // but filler and reads as a deleted user, the third has no filler to mark its end, and the
  // fourth is cut short and gives no name, as do numbers below 1.
  WriteFile(dir_ / "data/user/name.dat",
            std::string("Sam Sysop\3\3\3\3\3\3\3\3\3\3\3\3\3\3\3\3\r\n") + std::string(25, '\3') +
                "\r\n" + std::string(25, 'x') + "\r\n" + "Cut");
  struct Case {
    int number;
    std::string want;
  } const cases[] = {
      {1, "Sam Sysop"}, {2, "DELETED USER"}, {3, std::string(25, 'x')}, {4, ""}, {0, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(SbbsUserName(board_.dataDir, c.number), c.want);
}

TEST_F(SbbsBoardTest, Activities) {
  const SbbsTexts texts;
  // Makes a record in use with the given action. Misc is 0 unless a case sets it, so the
  // extended-text bit is off and the action decides the text.
  auto record = [](SbbsNodeAction action, std::uint16_t aux, std::uint16_t misc = 0) {
    SbbsNodeRecord r;
    r.Set(SbbsNodeField::kStatus, static_cast<std::uint32_t>(SbbsNodeStatus::kInUse));
    r.Set(SbbsNodeField::kAction, static_cast<std::uint32_t>(action));
    r.Set(SbbsNodeField::kAux, aux);
    r.Set(SbbsNodeField::kMisc, misc);
    return r;
  };
  using A = SbbsNodeAction;
  struct Case {
    SbbsNodeRecord r;
    int node;
    std::string want;
  } const cases[] = {
      {record(A::kExternal, 0), 1, "at external program menu"},
      {record(A::kExternal, 2), 1, "running TWO"},
      {record(A::kExternal, 9), 1, "running external program #9"},
      {record(A::kLocalChat, 0), 1, "chatting with Sam"},
      {record(A::kGuruChat, 5), 1, "chatting with The Guru"},
      {record(A::kMultiChat, 0x0103), 1, "in multinode chat channel 3"},
      {record(A::kMultiChat, 0), 1, "in multinode global chat channel"},
      {record(A::kPrivateChat, 4), 1, "chatting with node 4"},
      {record(A::kPaging, 2), 1, "paging node 2 for private chat"},
      {record(A::kMain, 0, kSbbsNodeExtendedText), 1, ""},  // no node.exb
  };
  // No node has a status.ini at this point, so aux alone finds the program: 2 is index 1, and 9 is
  // past the two there are. The guru case asks for index 5 in a list of one and gets the first.
  for (const auto& c : cases) EXPECT_EQ(SbbsNodeActivity(board_, texts, c.r, c.node), c.want);
  // The node's status.ini names the program it runs.
  WriteFile(dir_ / "node2/status.ini", "xtrn=one\n");
  // The code matches ONE without letter case and wins over aux 2, which by itself would name TWO.
  EXPECT_EQ(SbbsNodeActivity(board_, texts, record(A::kExternal, 2), 2), "running First Door");
  WriteFile(dir_ / "node2/status.ini", "xtrn=GONE\n");
  // No program has this code and 7 is past the list, so the code itself is shown, ahead of the
  // number.
  EXPECT_EQ(SbbsNodeActivity(board_, texts, record(A::kExternal, 7), 2),
            "running external program GONE");

  SbbsNodeRecord logout;
  logout.Set(SbbsNodeField::kStatus, static_cast<std::uint32_t>(SbbsNodeStatus::kLogout));
  // The text still carries control codes, which are stripped so that only the words are compared.
  EXPECT_EQ(SbbsStripControl(SbbsNodeStatusText(texts, logout, "Bob")), "Logging out Bob");
}

// Joins one encoded record per status, so the first status belongs to node 1 and the next to node
// 2, 15 bytes further on. Every record has user 1 on it.
std::string NodeDab(std::initializer_list<SbbsNodeStatus> statuses) {
  std::string bytes;
  for (const auto status : statuses) {
    SbbsNodeRecord r;
    r.Set(SbbsNodeField::kStatus, static_cast<std::uint32_t>(status));
    r.Set(SbbsNodeField::kUserOn, 1);
    bytes += EncodeSbbsNodeRecord(r);
  }
  return bytes;
}

// Node 2's record starts at (2 - 1) * 15 = 15; the decoder ignores the bytes after the record. A
// record that cannot be decoded also gives false, so a false result alone does not prove that the
// bit is clear.
bool MessageBit(const std::string& nodeDab, int node) {
  const auto r = DecodeSbbsNodeRecord(std::string_view(nodeDab).substr((node - 1) * 15));
  return r && r->Has(kSbbsNodeMessageWaiting);
}

TEST_F(SbbsBoardTest, NodeMessagesAppended) {
  WriteFile(dir_ / "ctrl/node.dab", NodeDab({SbbsNodeStatus::kWaiting, SbbsNodeStatus::kInUse}));
  const std::string one = FormatSbbsNodeMessage(SbbsTexts(), 12, "Alice", std::string(80, 'm'));
  // The literal is split after \1 because \14 would be read as a single octal escape, byte 12,
  // instead of byte 1 followed by the character 4. Of the 80 letters sent, kSbbsNodeMessageText
  // must come back.
  EXPECT_EQ(one,
            "\7\1_\1w\1hNode 12: \1UAlice\1u sent you a message:\r\n\1w\1h\1"
            "4" +
                std::string(kSbbsNodeMessageText, 'm') + "\1n\r\n");
  EXPECT_EQ(PutSbbsNodeMessage(board_, 2, "first"), SbbsMessageLeft::kLeft);
  EXPECT_EQ(PutSbbsNodeMessage(board_, 2, "second"), SbbsMessageLeft::kLeft);
  // The second message follows the first with nothing put between them, so any line ends have to
  // be part of the message.
  EXPECT_EQ(ReadFile(dir_ / "data/msgs/n002.msg"), "firstsecond");
  EXPECT_TRUE(MessageBit(ReadFile(dir_ / "ctrl/node.dab"), 2));
  EXPECT_EQ(PutSbbsNodeMessage(board_, 2, ""), SbbsMessageLeft::kNotWritten);
}

// The node shows its file only once its bit is set: a message whose bit
// cannot be set is taken back, leaving the file as it was.
TEST_F(SbbsBoardTest, AMessageTheNodeIsNotToldOfIsTakenBack) {
  WriteFile(dir_ / "ctrl/node.dab", NodeDab({SbbsNodeStatus::kWaiting, SbbsNodeStatus::kInUse}));
  // Node 1 is waiting and has no message file yet, so taking the message back must leave no file
  // behind, not an empty one.
  EXPECT_EQ(PutSbbsNodeMessage(board_, 1, "to a waiting node"), SbbsMessageLeft::kNodeNotTold);
  EXPECT_NE(::access((dir_ / "data/msgs/n001.msg").c_str(), F_OK), 0);
  WriteFile(dir_ / "data/msgs/n002.msg", "earlier");
  ASSERT_EQ(::unlink((dir_ / "ctrl/node.dab").c_str()), 0);  // nothing to set the bit in
  // This time the file already held a message, so only the new text may go and the earlier one
  // must stay.
  EXPECT_EQ(PutSbbsNodeMessage(board_, 2, "later"), SbbsMessageLeft::kNodeNotTold);
  EXPECT_EQ(ReadFile(dir_ / "data/msgs/n002.msg"), "earlier");
}

TEST(SbbsPlainMessageText, NoCodeOfTheHostActs) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"Lunch at noon?", "Lunch at noon?"},
      {"\1l\1hBob\x1b[2J", "Bob[2J"},          // Ctrl-A codes and ESC go
      {"bob@example.com", "bob@example.com"},  // one '@' opens no code
      {"@CLEAR@ hi", "@\1+\1-CLEAR@ hi"},      // kept apart by a push and a pop
      {"@a@b@", "@\1+\1-a@\1+\1-b@"},
      {"at @ 5 @ and @12@", "at @ 5 @ and @12@"},  // blanks or a digit: no code
      {"@\1nX@", "@\1+\1-X@"},                     // a code left once the controls go
  };
  for (const auto& c : cases) EXPECT_EQ(SbbsPlainMessageText(c.in), c.want) << c.in;
  // In the host's format: the name and the text, not the format's own codes.
  EXPECT_EQ(FormatSbbsNodeMessage(SbbsTexts(), 3, "\x1b[5mAnn\1", "@SYSOP@\x7f"),
            "\7\1_\1w\1hNode  3: \1U[5mAnn\1u sent you a message:\r\n\1w\1h\1"
            "4@\1+\1-SYSOP@\1n\r\n");
}

TEST_F(SbbsBoardTest, ANodeMessageIsNeverWrittenThroughALink) {
  WriteFile(dir_ / "victim", "#!/bin/sh\n");
  ASSERT_EQ(symlink((dir_ / "victim").c_str(), (dir_ / "data/msgs/n003.msg").c_str()), 0);
  // A hard link is an ordinary file under a second name, so refusing to follow symbolic links
  // would not be enough to keep node 4's message out of the victim file.
  ASSERT_EQ(link((dir_ / "victim").c_str(), (dir_ / "data/msgs/n004.msg").c_str()), 0);
  EXPECT_EQ(PutSbbsNodeMessage(board_, 3, ";touch /tmp/x;#"), SbbsMessageLeft::kNotWritten);
  EXPECT_EQ(PutSbbsNodeMessage(board_, 4, ";touch /tmp/x;#"), SbbsMessageLeft::kNotWritten);
  EXPECT_EQ(ReadFile(dir_ / "victim"), "#!/bin/sh\n");
}

}  // namespace
}  // namespace bbsdata
