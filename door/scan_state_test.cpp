/*
 * Exercises ScanStateStore on directories and files below a temporary directory: which directories
 * it accepts, where it looks for one, and which record files Load takes. Modes are set with chmod
 * after creation, so the umask has no say in them.
 */
#include "door/scan_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;

// The offset is above zero because DecodeScanRecord refuses findings at offset 0; such a record
// could be saved but not loaded.
const ScanRecord kRecord{1, 2, 30, 4, 5, 6, 7, {"Ann", 1, std::nullopt}};

TEST(ScanStateStore, KeepsOneRecordPerLogInADirectoryOfItsOwn) {
  TempDir top;
  // Neither level exists yet, so At has to make both.
  const auto store = ScanStateStore::At(top / "state/deeper");
  ASSERT_TRUE(store);
  struct stat st;
  ASSERT_EQ(::stat((top / "state/deeper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(store->Load(top / "node1/NWORK/CALLERS.LOG"));
  ASSERT_TRUE(store->Save(top / "node1/NWORK/CALLERS.LOG", kRecord));
  EXPECT_EQ(store->Load(top / "node1/NWORK/CALLERS.LOG"), kRecord);
  // Both logs have the same file name, so only the hash of the whole path keeps their records
  // apart.
  EXPECT_FALSE(store->Load(top / "node2/NWORK/CALLERS.LOG"));
  const std::string name = store->RecordName(top / "node1/NWORK/CALLERS.LOG");
  // Zeroed, and gethostname is given one byte less, so the name ends in a zero even when it is
  // cut.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // Searching backwards from position 0 makes rfind a prefix test; at most eight characters of the
  // host name are compared.
  EXPECT_EQ(name.rfind(std::string(host).substr(0, 8), 0), 0u) << name;  // each machine its own
  // Nothing but the record stays behind.
  EXPECT_EQ(platform::test::Entries(store->Dir()), std::set<std::string>{name});
}

TEST(ScanStateStore, BelievesOnlyARecordOfItsOwnThatNobodyElseMayWrite) {
  TempDir top;
  const auto store = ScanStateStore::At(top / "state");
  ASSERT_TRUE(store);
  const std::string log = top / "CALLERS.LOG";
  const std::string path = store->Dir() + "/" + store->RecordName(log);
  ASSERT_TRUE(store->Save(log, kRecord));
  const std::string bytes = ReadFile(path);

  ::chmod(path.c_str(), 0622);
  EXPECT_FALSE(store->Load(log)) << "others may write it";
  ::chmod(path.c_str(), 0600);
  // Loading works again once the mode is back, so the refusal above came from the mode and not the
  // contents.
  EXPECT_TRUE(store->Load(log));

  // A link in the record's place is not followed, even to a good record.
  WriteFile(top / "elsewhere", bytes);
  ::chmod((top / "elsewhere").c_str(), 0600);
  ::unlink(path.c_str());
  ASSERT_EQ(::symlink((top / "elsewhere").c_str(), path.c_str()), 0);
  EXPECT_FALSE(store->Load(log));
  ::unlink(path.c_str());

  // A torn record.
  WriteFile(path, bytes.substr(0, bytes.size() - 1));
  ::chmod(path.c_str(), 0600);
  // With one byte gone, the last eight bytes no longer line up with the stored hash.
  EXPECT_FALSE(store->Load(log));
}

TEST(ScanStateStore, ADirectoryOthersMayWriteIsNotUsed) {
  TempDir top;
  platform::test::MakeDir(top / "open");
  ::chmod((top / "open").c_str(), 0777);
  EXPECT_FALSE(ScanStateStore::At(top / "open"));
  ASSERT_EQ(::symlink((top / "open").c_str(), (top / "link").c_str()), 0);
  EXPECT_FALSE(ScanStateStore::At(top / "link"));
  platform::test::MakeDir(top / "mine");
  ::chmod((top / "mine").c_str(), 0755);
  // Others may read and enter this directory but not write it, which is enough.
  EXPECT_TRUE(ScanStateStore::At(top / "mine"));
}

TEST(ScanStateStore, BesideTheConfigurationElseInTheUserCacheUnlessTurnedOff) {
  TempDir top;
  platform::test::MakeDir(top / "door");
  WriteFile(top / "door/LKP.CFG", "LocalMode\n");
  platform::test::ScopedEnv cache("XDG_CACHE_HOME", top / "cache");
  platform::test::ScopedEnv off("LKP_NO_STATE", std::nullopt);
  EXPECT_EQ(ScanStateStore::BesideConfig(top / "door/LKP.CFG"), top / "door/.lkpstate");
  auto store = ScanStateStore::ForDoor(top / "door/LKP.CFG");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Dir(), top / "door/.lkpstate");
  // A directory others may write where the state would go: the user's cache.
  platform::test::MakeDir(top / "shared");
  WriteFile(top / "shared/LKP.CFG", "LocalMode\n");
  platform::test::MakeDir(top / "shared/.lkpstate");
  ::chmod((top / "shared/.lkpstate").c_str(), 0777);
  store = ScanStateStore::ForDoor(top / "shared/LKP.CFG");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Dir(), top / "cache/lookabout");
  // The same configuration gave a store above, so only the variable can make the difference here.
  platform::test::ScopedEnv turnedOff("LKP_NO_STATE", "1");
  EXPECT_FALSE(ScanStateStore::ForDoor(top / "door/LKP.CFG"));
}

}  // namespace
}  // namespace door
