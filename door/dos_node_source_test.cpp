/*
 * Takes a DOS node source through a series of refreshes on a temporary board of two nodes.
 * Unchanged files must give no new rows; a longer log, a removed log and a new user file must give
 * them. Each step works on the files the one before left behind, so their order matters.
 */
#include "door/dos_node_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "door/test_tables.h"
#include "doorenv/session/door_record.h"
#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::MakeDir;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;

void Append(const std::string& path, const char* line) {
  // Binary mode, so that the CR LF reaches the log as written on any platform.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  ASSERT_NE(file, nullptr);
  std::fputs(line, file);
  std::fclose(file);
}

TEST(DosNodeSource, RefreshReadsAgainOnlyWhenALogOrTheUserFileChanged) {
  const ScopedEnv noState("LKP_NO_STATE", "1");
  // The session record is shared by the whole process, and StatusLines reads its signal flags and
  // configuration file name; values left by another test would change the result.
  doorenv::Door() = doorenv::DoorContext{};
  TempDir board;
  NodeDirTable dirs{};
  for (int node = 1; node <= 2; ++node) {
    const std::string dir = board / ("node" + std::to_string(node));
    MakeDir(dir);
    MakeDir(dir + "/NWORK");
    dirs[static_cast<std::size_t>(node - 1)] = dir;
  }
  const std::string log1 = board / "node1/NWORK/CALLERS.LOG";
  const std::string log2 = board / "node2/NWORK/CALLERS.LOG";
  WriteFile(log1, "Ann logged on\r\n");
  WriteFile(log2, "Zed logged on\r\n");
  const ActivityTable table = test::MakeTable({{"Read mail", "Reading mail"}});
  bbsdata::SystemLocator locator;
  const std::string mainDir = board.path();
  std::copy(mainDir.begin(), mainDir.end(), locator.MainDirBytes.begin());
  locator.NodeCount = 2;
  DosNodeSource source(dirs, table, locator);

  const auto first = source.StatusLines(2);
  ASSERT_EQ(first, (std::vector<std::string>{"Ann                   ", "Zed                   "}));
  // StatusLines noted the state of both logs and of the user file, absent so far, and none has
  // changed since.
  EXPECT_EQ(source.RefreshedStatusLines(2), std::nullopt) << "nothing changed";

  Append(log2, "Read mail\r\n");
  const auto grown = source.RefreshedStatusLines(2);
  ASSERT_TRUE(grown);
  ASSERT_EQ(grown->size(), 2u);
  EXPECT_EQ((*grown)[0], first[0]);
  EXPECT_EQ((*grown)[1], "Zed                   Reading mail");
  EXPECT_EQ(source.RefreshedStatusLines(2), std::nullopt);

  // A caller who logged off, and a user file that gives an alias.
  ASSERT_EQ(std::remove(log1.c_str()), 0);
  MakeDir(board / "MWORK");
  // One record with the name at byte 0 and the alias at byte 200, the rest zero. The log of node 2
  // still says Zed, and its row now shows Zz.
  std::string record(256, '\0');
  record.replace(0, 3, "Zed");
  record.replace(200, 2, "Zz");
  WriteFile(board / "MWORK/USERS.DAT", record);
  const auto later = source.RefreshedStatusLines(2);
  ASSERT_TRUE(later);
  // A log that is gone means a free node. Only one that is there but will not open gives a row
  // without text.
  EXPECT_EQ((*later)[0], "Waiting for call ...");
  EXPECT_EQ((*later)[1], "Zz                    Reading mail");
  EXPECT_EQ(source.RefreshedStatusLines(2), std::nullopt);
}

}  // namespace
}  // namespace door
