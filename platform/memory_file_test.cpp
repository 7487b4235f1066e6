/*
 * Checks MemoryFile's reads and injected failures, and MemoryFileSystem's path matching and
 * opening. ReadAll drives a source through SequentialReader until a read comes back short or
 * fails, turning the outcome into one string that the tests can compare.
 */
#include "platform/memory_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"

namespace platform {
namespace {

std::string ReadAll(const ByteSource& source, std::size_t chunk) {
  SequentialReader reader(source);
  std::string out, buffer(chunk, '\0');
  // A count below the chunk is the end, as the contract says.
  for (;;) {
    const std::ptrdiff_t n = reader.Read(buffer);
    // The bytes gathered so far go into the result, so a test also sees how far the reading got.
    if (n < 0) return "error after " + out;
    out.append(buffer.data(), static_cast<std::size_t>(n));
    // When the length is a multiple of the chunk, the end shows only as a further read of 0 bytes.
    if (static_cast<std::size_t>(n) < chunk) return out;
  }
}

TEST(MemoryFile, ReadsLikeAFileAndInjectsFailures) {
  struct Case {
    const char* what;
    MemoryFile file;
    std::size_t chunk;
    std::string expected;
  };
  const std::string text = "0123456789";
  // In chunks of 4 the second read covers [4, 8) and reaches offset 6: a failure there loses bytes
  // 4 and 5 as well, while a cut still delivers them and ends the loop with a count of 2.
  Case cases[] = {
      {"whole", MemoryFile(text), 4, text},
      {"empty", MemoryFile(""), 4, ""},
      {"error where a read reaches the offset", MemoryFile(text).FailReadAt(6), 4,
       "error after 0123"},
      {"error at the first byte", MemoryFile(text).FailReadAt(0), 4, "error after "},
      {"short read ends the sequential read", MemoryFile(text).ShortReadAt(6), 4, "012345"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.file, c.chunk), c.expected) << c.what;
}

TEST(MemoryFile, ReadAtAndSize) {
  MemoryFile file("abcdef");
  char buffer[4];
  EXPECT_EQ(file.ReadAt(4, buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  // Starting past the end is an empty read, not an error.
  EXPECT_EQ(file.ReadAt(9, buffer), 0);
  EXPECT_EQ(file.Size(), 6u);
  file.ShortReadAt(2);
  EXPECT_EQ(file.ReadAt(0, buffer), 2);  // stops at the cut
  EXPECT_EQ(file.ReadAt(2, buffer), 4);  // the rest is still there
  EXPECT_FALSE(file.FailSize().Size());
  file.FailReadAt(2);  // with the cut at the same offset: the bytes before it, then the error
  EXPECT_EQ(file.ReadAt(0, buffer), 2);
  EXPECT_EQ(file.ReadAt(2, buffer), -1);
}

TEST(MemoryFileSystem, NamesMatchAsDosNamesDo) {
  MemoryFileSystem files;
  files.Add("C:\\BBS\\DOOR.SYS", "door", DosStamp{1, 2});
  files.Add("DORINFO1.DEF", "dorinfo");
  for (const char* name :
       {"C:\\BBS\\DOOR.SYS", "c:/bbs/door.sys", "C:\\BBS\\\\Door.Sys", "DORINFO1.DEF",
        ".\\dorinfo1.def", "./DORINFO1.DEF"}) {
    EXPECT_EQ(files.TypeOf(name), FileType::kRegular) << name;
    EXPECT_TRUE(files.OpenForReading(name, Share::kCompat)) << name;
  }
  EXPECT_EQ(files.StampOf("c:\\bbs\\door.sys"), (DosStamp{1, 2}));
  // A directory on the way to a file is not itself held, and names match only as whole paths,
  // neither by prefix nor by last part.
  for (const char* name : {"C:\\BBS", "C:\\BBS\\DOOR.SY", "BBS\\DOOR.SYS", "X\\DORINFO1.DEF"}) {
    EXPECT_EQ(files.TypeOf(name), FileType::kNone) << name;
    EXPECT_FALSE(files.StampOf(name)) << name;
    EXPECT_FALSE(files.OpenForReading(name, Share::kCompat)) << name;
  }
}

TEST(MemoryFileSystem, OpensTheHeldFileWithItsFailures) {
  MemoryFileSystem files;
  files.Add("A", "abcdef").ShortReadAt(2);
  files.Add("LOCKED", "x").FailOpen();
  const auto a = files.OpenForReading("A", Share::kDenyNone);
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAll(*a, 8), "ab");
  // The cut shortens reads only; the size still tells the full length.
  EXPECT_EQ(a->Size(), 6u);
  EXPECT_EQ(files.TypeOf("LOCKED"), FileType::kRegular);  // there, but it will not open
  EXPECT_FALSE(files.OpenForReading("LOCKED", Share::kDenyNone));
  files.Add("LOCKED", "y");  // replaced: opens now
  EXPECT_TRUE(files.OpenForReading("LOCKED", Share::kDenyNone));
}

}  // namespace
}  // namespace platform
