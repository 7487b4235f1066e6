/*
 * Runs a fixed mount table through ParseMounts, MountHolding and NfsProblems, and checks for each
 * path which mount is chosen and which problems are named.
 */
#include "lkpcheck/nfs_check.h"

#include <gtest/gtest.h>

namespace lkpcheck {
namespace {

// The doubled backslash puts a literal \040 into the text, as the parser expects it. The tmpfs
// line lies below /srv/bbs, so the longer mount point has to win there.
constexpr std::string_view kMounts =
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "srv:/bbs /srv/bbs nfs4 rw,relatime,vers=4.2,rsize=1048576,hard,proto=tcp 0 0\n"
    "srv:/pos /srv/pos nfs4 rw,vers=4.1,lookupcache=pos,hard 0 0\n"
    "srv:/none /srv/none nfs4 rw,vers=4.2,lookupcache=none 0 0\n"
    "old:/bbs /srv/old nfs rw,vers=3,lookupcache=pos 0 0\n"
    "v40:/bbs /srv/v40 nfs4 rw,vers=4.0,lookupcache=positive 0 0\n"
    "srv:/with\\040space /srv/with\\040space nfs4 rw,vers=4.2 0 0\n"
    "srv:/local /srv/local nfs4 rw,vers=4.2,lookupcache=pos,local_lock=all 0 0\n"
    "srv:/kept /srv/kept nfs4 rw,vers=4.2,lookupcache=pos,local_lock=none 0 0\n"
    "tmpfs /srv/bbs/tmp tmpfs rw 0 0\n";

TEST(NfsCheck, MountsAndWhatIsWrongWithThem) {
  const auto mounts = ParseMounts(kMounts);
  // A fatal check, because the next line indexes the list.
  ASSERT_EQ(mounts.size(), 10u);
  EXPECT_EQ(mounts[6].point, "/srv/with space");
  // The cases cover a path equal to its mount point, one below it, a nested mount, and a fall back
  // to the root. Problems are matched by a fragment, so the warnings can be reworded around it.
  struct Case {
    const char* path;
    const char* point;
    std::vector<const char*> problems;  // a word of each, in order
  } cases[] = {
      {"/home/bbs/node1/MWORK", "/", {}},
      {"/srv/bbs/node1/MWORK", "/srv/bbs", {"lookupcache=positive"}},
      {"/srv/bbs", "/srv/bbs", {"lookupcache=positive"}},
      {"/srv/bbsx/MWORK", "/", {}},  // a name that only starts like the mount point
      {"/srv/bbs/tmp/MWORK", "/srv/bbs/tmp", {}},
      {"/srv/pos/node1/MWORK", "/srv/pos", {}},
      {"/srv/none/MWORK", "/srv/none", {}},
      {"/srv/old/MWORK", "/srv/old", {"version 3"}},
      {"/srv/v40/MWORK", "/srv/v40", {"version 4.0"}},
      {"/srv/with space/MWORK", "/srv/with space", {"lookupcache=positive"}},
      {"/srv/local/MWORK", "/srv/local", {"local_lock=all"}},
      {"/srv/kept/MWORK", "/srv/kept", {}},
  };
  for (const auto& c : cases) {
    const auto mount = MountHolding(mounts, c.path);
    ASSERT_TRUE(mount) << c.path;
    EXPECT_EQ(mount->point, c.point) << c.path;
    const auto problems = NfsProblems(*mount);
    // Fatal as well: the loop below uses one index for both lists, which is valid only when they
    // have the same length.
    ASSERT_EQ(problems.size(), c.problems.size()) << c.path;
    for (std::size_t i = 0; i < problems.size(); ++i) {
      EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
    }
  }
}

}  // namespace
}  // namespace lkpcheck
