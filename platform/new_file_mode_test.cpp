#include "platform/new_file_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/new_file.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using test::TempDir;

struct stat Directory(mode_t mode, gid_t group) {
  struct stat st {};
  st.st_mode = S_IFDIR | mode;
  st.st_gid = group;
  return st;
}

TEST(NewFileMode, TheBoardsGroupKeepsItsFiles) {
  constexpr gid_t kBoard = 500;
  constexpr gid_t kOwn = 600;
  struct Case {
    mode_t directory;
    gid_t directoryGroup;
    mode_t umask;
    mode_t want;
  } const cases[] = {
      {02770, kBoard, 022, 0660},  // setgid, group-writable: the group reads and writes
      {02770, kBoard, 077, 0660},  // whatever the umask
      {00770, kOwn, 077, 0660},    // the door's own group is the directory's
      {00770, kBoard, 022, 0600},  // the file's group would be another: no more than others
      {00777, kBoard, 000, 0666},  // ... who here may write
      {02775, kBoard, 000, 0664},  // others may enter, not write: they may read
      {02750, kBoard, 000, 0640},  // the group may not write the directory: reads only
      {00700, kOwn, 000, 0600},    // nobody else may enter
      {00755, kOwn, 022, 0644},    // as the umask leaves it
      {00755, kOwn, 077, 0600},
      {02770, kBoard, 0277, 0660},  // the door always reads and writes its own file
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewFileMode(Directory(c.directory, c.directoryGroup), c.umask, kOwn), c.want)
        << std::oct << c.directory << " umask " << c.umask;
  }
}

// The files the door creates in a board's directory get that mode: an
// appended file it makes (page files, Synchronet's node messages) and one
// it publishes whole (WWIV's instance messages).
TEST(NewFileMode, CreatedFilesGetIt) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);
  const mode_t old = ::umask(077);
  bool created = false;
  const auto appended =
      File::OpenPlain(dir / "n001.msg", Access::kAppend, Share::kCompat, {}, &created);
  const auto published = PublishNewFile(
      dir.path(), "{}", [](int k) { return "msg" + std::to_string(k) + ".json"; }, 1);
  ::umask(old);
  ASSERT_TRUE(appended && created && published);
  for (const char* name : {"n001.msg", "msg0.json"}) {
    struct stat st;
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
  }
}

}  // namespace
}  // namespace platform
