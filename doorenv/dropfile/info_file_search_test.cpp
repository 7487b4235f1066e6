/*
 * Tests the search for the information file from the bottom up: joining paths, the names for a
 * node, what counts as readable, the newest file in one directory, the order of directories, and
 * last the choice made from a DoorContext. The fixtures work on real temporary directories with
 * set modification times, so results do not hang on how fast the files are written. SearchOrder
 * also takes over the working directory and the four variables, and the tests of ChooseInfoFile
 * reuse it.
 */
#include "doorenv/dropfile/info_file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_file_choice.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

using test::SetModified;
using test::TempDir;
using test::WriteFile;

// An even second, which the tie test needs: DOS stamps count in steps of two seconds, so kOld + 1
// falls in the same step and kOld + 2 in the next.
constexpr std::time_t kOld = 946684800;  // 2000-01-01
constexpr std::time_t kNew = kOld + 3600;

// The two long cases sit on either side of the limit: 71 + 1 + 8 = 80 gives nothing, 70 + 1 + 8 =
// 79 is still a path.
TEST(JoinPath, SeparatorOnlyWhenNeededAndAtMost79) {
  const struct {
    std::string dir, name;
    std::optional<std::string> path;
  } cases[] = {
      {"", "DOOR.SYS", "DOOR.SYS"},
      {"C:\\RA", "DOOR.SYS", "C:\\RA\\DOOR.SYS"},
      {"C:\\RA\\", "DOOR.SYS", "C:\\RA\\DOOR.SYS"},
      {"/srv/bbs/", "DOOR.SYS", "/srv/bbs/DOOR.SYS"},
      {".\\", "CHAIN.TXT", ".\\CHAIN.TXT"},
      {std::string(71, 'd'), "DOOR.SYS", std::nullopt},
      {std::string(70, 'd'), "DOOR.SYS", std::string(70, 'd') + "\\DOOR.SYS"},  // exactly 79
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.path) << c.dir;
}

// One character stands for the node: 0 to 9 as digits, then A for 10 up to Z for 35. Numbers
// outside that range fall back to DORINFO1.DEF. The list that follows also fixes the order of the
// names, which the format indexes and the tie rule depend on.
TEST(NodeDorinfoName, NodeDigitsLettersAndFallback) {
  const struct {
    int node;
    const char* name;
  } cases[] = {{0, "DORINFO0.DEF"},  {1, "DORINFO1.DEF"},  {3, "DORINFO3.DEF"},
               {9, "DORINFO9.DEF"},  {10, "DORINFOA.DEF"}, {35, "DORINFOZ.DEF"},
               {36, "DORINFO1.DEF"}, {-1, "DORINFO1.DEF"}, {255, "DORINFO1.DEF"}};
  for (const auto& c : cases) EXPECT_EQ(NodeDorinfoName(c.node), c.name) << c.node;
  const auto names = InfoFileNames(3);
  const std::vector<std::string> expected = {"DORINFO3.DEF", "DORINFO1.DEF", "CHAIN.TXT",
                                             "SFDOORS.DAT",  "DOOR.SYS",     "CALLINFO.BBS",
                                             "DOOR32.SYS"};
  EXPECT_EQ(names, expected);
}

TEST(IsReadableFile, OnlyOrdinaryFilesThatOpen) {
  TempDir dir;
  WriteFile(dir / "DOOR.SYS", "x");
  test::MakeDir(dir / "SUB");
  // Opening a pipe for reading waits for a writer, so this test would hang if the file were opened
  // before its type was checked.
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0644), 0);
  const struct {
    std::string path;
    bool readable;
  } cases[] = {
      {dir / "DOOR.SYS", true},
      {dir / "door.sys", true},  // DOS names ignore case
      {dir / "SUB", false},
      {dir / "PIPE", false},
      {dir / "NONE", false},
      {"C:\\", false},
      {"\\", false},
      {"/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsReadableFile(c.path), c.readable) << c.path;
}

// The six names of node 3 in one directory, with set modification times.
class NewestInDir : public ::testing::Test {
 protected:
  void Put(const std::string& name, std::time_t when) {
    WriteFile(dir_ / name, "x\r\n");
    SetModified(dir_ / name, when);
  }
  // Gives the index alone, but also checks on each hit that path and directory belong to it. The
  // backslash is the one JoinPath adds.
  std::optional<std::size_t> Found() {
    const auto found = FindNewestInDir(names_, dir_.path());
    if (!found) return std::nullopt;
    EXPECT_EQ(found->path, dir_.path() + "\\" + names_[found->index]);
    EXPECT_EQ(found->directory, dir_.path());
    return found->index;
  }
  TempDir dir_;
  // Node 3 makes names 0 and 1 different files; for node 1 both would be DORINFO1.DEF.
  std::vector<std::string> names_ = InfoFileNames(3);
};

TEST_F(NewestInDir, NodesOwnDorinfoBeatsANewerDorinfo1) {
  Put("DORINFO3.DEF", kOld);
  Put("DORINFO1.DEF", kNew);
  EXPECT_EQ(Found(), kNodeDorinfoIndex);
}

TEST_F(NewestInDir, Dorinfo1StandsInForTheNodesOwn) {
  Put("DORINFO1.DEF", kOld);
  EXPECT_EQ(Found(), kDorinfo1Index);
}

// DORINFO1.DEF is name 1 and DOOR.SYS name 4, so on equal stamps the former stays. DOOR.SYS wins
// again once its stamp is a full DOS step later.
TEST_F(NewestInDir, NewestWinsAndEqualStampsKeepTheEarlierName) {
  Put("DORINFO1.DEF", kOld);
  Put("DOOR.SYS", kNew);
  EXPECT_EQ(Found(), kDoorSysIndex);
  SetModified(dir_ / "DOOR.SYS", kOld);
  EXPECT_EQ(Found(), kDorinfo1Index);
  SetModified(dir_ / "DOOR.SYS", kOld + 1);  // the same two-second DOS stamp
  EXPECT_EQ(Found(), kDorinfo1Index);
  SetModified(dir_ / "DOOR.SYS", kOld + 2);
  EXPECT_EQ(Found(), kDoorSysIndex);
}

// With all stamps equal the first name wins. DORINFO1.DEF is not given a turn, as it is passed
// over while DORINFO3.DEF is there.
TEST_F(NewestInDir, EveryFormatTakesItsTurnAsNewest) {
  for (std::size_t i = 0; i < names_.size(); ++i) Put(names_[i], kOld);
  EXPECT_EQ(Found(), kNodeDorinfoIndex);
  for (std::size_t newest :
       {kChainTxtIndex, kSfdoorsDatIndex, kDoorSysIndex, kCallinfoBbsIndex, kNodeDorinfoIndex}) {
    // Stamps all the files anew, which also sets the winner of the round before back to old.
    for (std::size_t i = 0; i < names_.size(); ++i) {
      SetModified(dir_ / names_[i], i == newest ? kNew : kOld);
    }
    EXPECT_EQ(Found(), newest);
  }
}

// The directory is newer than the real file added later, so it would win if its type were not
// looked at.
TEST_F(NewestInDir, DirectoriesAndPipesAreNoCandidates) {
  test::MakeDir(dir_ / "DOOR.SYS");
  SetModified(dir_ / "DOOR.SYS", kNew);
  ASSERT_EQ(::mkfifo((dir_ / "CHAIN.TXT").c_str(), 0644), 0);
  EXPECT_EQ(Found(), std::nullopt);
  Put("SFDOORS.DAT", kOld);
  EXPECT_EQ(Found(), kSfdoorsDatIndex);
}

// BBSDir, the current directory and the four variables' directories.
class SearchOrder : public ::testing::Test {
 protected:
  void Put(const TempDir& dir, const std::string& name, std::time_t when) {
    WriteFile(dir / name, "x\r\n");
    SetModified(dir / name, when);
  }
  // Members are destroyed in reverse order, so the directories must be declared before the guards
  // below that point at them.
  TempDir bbs_, current_, ra_, quick_, pcb_, bbsVar_;
  test::ScopedChdir here_{current_.path()};
  test::ScopedEnv raVar_{"RA", ra_.path()}, quickVar_{"QUICK", quick_.path()},
      pcbVar_{"PCB", pcb_.path()}, bbsEnv_{"BBS", bbsVar_.path()};
  std::vector<std::string> names_ = InfoFileNames(1);
};

// Fills the directories from the last searched to the first, so each file added must take over
// from the one before. DOOR.SYS in the BBS directory is the newest of all and still loses to older
// files ahead of it.
TEST_F(SearchOrder, FirstDirectoryHoldingAnyNameWins) {
  Put(bbsVar_, "DOOR.SYS", kNew);
  auto found = FindInfoFile(names_, bbs_.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->directory, bbsVar_.path());

  Put(pcb_, "CHAIN.TXT", kOld);
  EXPECT_EQ(FindInfoFile(names_, bbs_.path())->directory, pcb_.path());
  Put(quick_, "CHAIN.TXT", kOld);
  EXPECT_EQ(FindInfoFile(names_, bbs_.path())->directory, quick_.path());
  Put(ra_, "CHAIN.TXT", kOld);
  EXPECT_EQ(FindInfoFile(names_, bbs_.path())->directory, ra_.path());

  Put(current_, "CALLINFO.BBS", kOld);  // older, but the current directory comes first
  found = FindInfoFile(names_, bbs_.path());
  EXPECT_EQ(found->directory, ".\\");
  EXPECT_EQ(found->path, ".\\CALLINFO.BBS");
  EXPECT_EQ(found->index, kCallinfoBbsIndex);

  // An hour older than any other file here, yet BBSDir is searched first.
  Put(bbs_, "DORINFO1.DEF", kOld - 3600);
  found = FindInfoFile(names_, bbs_.path());
  EXPECT_EQ(found->directory, bbs_.path());
  EXPECT_EQ(found->index, kNodeDorinfoIndex);

  // Without BBSDir the search starts at the current directory.
  EXPECT_EQ(FindInfoFile(names_, "")->directory, ".\\");
}

TEST_F(SearchOrder, MissingDirectoriesArePassedOver) {
  // Replaces the fixture's RA for this test with a directory that does not exist.
  test::ScopedEnv ra{"RA", bbs_ / "absent"};
  Put(quick_, "DOOR.SYS", kOld);
  const auto found = FindInfoFile(names_, bbs_ / "nowhere");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->directory, quick_.path());
  // DOOR.SYS is still in quick_, but with the variables gone no searched directory leads to it,
  // and bbs_ and the current directory are empty.
  test::ScopedEnv quick{"QUICK", std::nullopt};
  test::ScopedEnv pcb{"PCB", std::nullopt};
  test::ScopedEnv bbs{"BBS", std::nullopt};
  EXPECT_FALSE(FindInfoFile(names_, bbs_.path()));
}

// The name is judged by the last 12 characters of the path. "XDORINFO12.DEF" ends in
// "ORINFO12.DEF", which does not begin with DORINFO, so two node characters are refused.
TEST(FormatNamedBy, FileNamesOfTheFormats) {
  const struct {
    std::string_view path;
    std::optional<std::size_t> index;
  } cases[] = {
      {"C:\\RA\\DORINFO1.DEF", kNodeDorinfoIndex},
      {"/srv/bbs/dorinfo7.def", kNodeDorinfoIndex},
      {"DORINFOZ.DEF", kNodeDorinfoIndex},
      {"DORINFO.DEF", std::nullopt},  // shorter than DORINFO1.DEF
      {"XDORINFO12.DEF", std::nullopt},
      {"C:\\WWIV\\CHAIN.TXT", kChainTxtIndex},
      {"sfdoors.dat", kSfdoorsDatIndex},
      {"/srv/bbs/node1/door.sys", kDoorSysIndex},
      {"C:\\WC\\CALLINFO.BBS", kCallinfoBbsIndex},
      {"C:\\RA\\EXITINFO.BBS", std::nullopt},
      {"C:\\RA", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNamedBy(c.path), c.index) << c.path;
}

class ChooseInfoFileTest : public SearchOrder {};

// Takes BBSDir in three roles: a drop file, a file of another name, and a directory.
TEST_F(ChooseInfoFileTest, BBSDirNamingTheFileItself) {
  DoorContext door = test::FreshContext();
  door.Node = 1;
  Put(bbs_, "DOOR.SYS", kOld);
  Put(bbs_, "DORINFO1.DEF", kNew);
  // A named file is taken as it is: the newer DORINFO1.DEF beside it is not considered, and
  // InfoFileDir is left empty.
  door.BBSDir = bbs_ / "DOOR.SYS";
  EXPECT_EQ(ChooseInfoFile(door), kDoorSysIndex);
  EXPECT_EQ(door.InfoFilePath, bbs_ / "DOOR.SYS");
  EXPECT_EQ(door.InfoFileDir, "");

  // Another name: taken as a directory, it holds nothing; the search goes on.
  Put(bbs_, "NOTES.TXT", kOld);
  Put(current_, "CHAIN.TXT", kOld);
  door.BBSDir = bbs_ / "NOTES.TXT";
  EXPECT_EQ(ChooseInfoFile(door), kChainTxtIndex);
  EXPECT_EQ(door.InfoFilePath, ".\\CHAIN.TXT");
  EXPECT_EQ(door.InfoFileDir, ".\\");

  // As a directory it is searched by age again, and the newer DORINFO1.DEF beats DOOR.SYS.
  door.BBSDir = bbs_.path();
  EXPECT_EQ(ChooseInfoFile(door), kNodeDorinfoIndex);  // node 1's own name
  EXPECT_EQ(door.InfoFileDir, bbs_.path());
}

}  // namespace
}  // namespace doorenv
