/*
 * Lays out a small board in a temporary directory, with a user file and one callers log per node,
 * and builds all its rows in one call. Each row is checked twice: against the text written out in
 * the table, and against what BuildNodeStatus gives for the same directory alone.
 */
#include "door/node_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/user_file.h"
#include "door/node_status.h"
#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::MakeDir;
using platform::test::TempDir;
using platform::test::WriteFile;

// A zero-filled record of the full size; each replace overwrites as many bytes as it inserts, so
// the record keeps its length and the next one starts where it should.
std::string Record(std::string_view name, std::string_view alias) {
  std::string record(bbsdata::kUserRecordBytes, '\0');
  record.replace(0, name.size(), name);
  record.replace(bbsdata::kAliasOffset, alias.size(), alias);
  return record;
}

// Annabel stands before Ann Lee in the user file, so a log naming just "Ann" gets Bel, while the
// full "Ann Lee" gets Annie.
TEST(NodeRows, EveryNodeAsItsOwnRowWouldShowIt) {
  TempDir board;
  MakeDir(board / "MWORK");
  WriteFile(board / "MWORK/USERS.DAT", Record("Annabel", "Bel") + Record("Ann Lee", "Annie") +
                                           Record("Carl", "") + Record("Dee Dee", "DD"));
  // More than a read window of lines after a Ctrl-Z: the latest lines name
  // Carl, but the log ends before them.
  std::string afterCtrlZ = "Ann Lee logged on\r\n\x1a";
  while (afterCtrlZ.size() < 3 * kLogWindow) afterCtrlZ += "Viewed file list\r\n";
  // Were these lines believed, the row would be a blank name and "Reading mail", since Carl's
  // alias is empty; the expected Annie shows that the name was looked up again.
  afterCtrlZ += "Carl logged on\r\nRead mail\r\n";
  // The first log pointer borrows afterCtrlZ's buffer, so that string must stay unchanged until
  // the files are written.
  struct Node {
    const char* log;  // nullptr: no callers log
    std::string row;
  } const nodes[] = {
      {afterCtrlZ.c_str(), "Annie                 "},
      {"Ann Lee logged on\r\nRead mail\r\n", "Annie                 Reading mail"},
      {nullptr, "Waiting for call ..."},
      {"Read mail\n", std::string(22, ' ') + "Reading mail"},
      {"Ann Lee logged on\ndoor\n", "Annie                 In a door"},
      {"Zed logged on\n", "Zed                   "},
      {"Carl logged on\nRead mail\n", std::string(22, ' ') + "Reading mail"},
      {"Ann logged on\n", "Bel                   "},  // the first prefix match
      {"", std::string(22, ' ')},
  };
  ActivityTable table;
  table.entries[0].pattern = "Read mail";
  table.entries[0].activity = "Reading mail";
  table.entries[1].pattern = "door";
  table.entries[1].activity = "In a door";
  table.count = 2;
  const ActivityMatcher matcher(table);

  std::vector<std::string> dirs;
  for (std::size_t i = 0; i < std::size(nodes); ++i) {
    dirs.push_back(board / ("node" + std::to_string(i + 1)));
    MakeDir(dirs.back());
    // Node 3 keeps its directory but gets no NWORK, unlike the last entry, whose directory does
    // not exist at all.
    if (!nodes[i].log) continue;
    MakeDir(dirs.back() + "/NWORK");
    WriteFile(dirs.back() + "/NWORK/CALLERS.LOG", nodes[i].log);
  }
  dirs.push_back(board / "no such node");
  // The views point into the strings of dirs, so they are taken only after the last push_back.
  const std::vector<std::string_view> views(dirs.begin(), dirs.end());

  const std::vector<std::string> rows = BuildNodeRows(views, matcher, board.path());
  // Fatal on a mismatch, because the loops below index rows by the size of dirs.
  ASSERT_EQ(rows.size(), dirs.size());
  for (std::size_t i = 0; i < std::size(nodes); ++i) {
    EXPECT_EQ(rows[i], nodes[i].row) << "node " << i + 1;
  }
  EXPECT_EQ(rows.back(), "Waiting for call ...");
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_EQ(rows[i], BuildNodeStatus(dirs[i], matcher, board.path())) << "node " << i + 1;
  }
  EXPECT_TRUE(BuildNodeRows({}, matcher, board.path()).empty());
}

}  // namespace
}  // namespace door
