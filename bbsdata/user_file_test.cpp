#include "bbsdata/user_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::TempDir;
using platform::test::WriteFile;

constexpr char kMainDir[] = "C:\\BBS\\";

std::string Record(std::string_view name, std::string_view alias) {
  std::string record(kUserRecordBytes, '\0');
  record.replace(0, name.size(), name);
  record.replace(kAliasOffset, std::min(alias.size(), kAliasBytes), alias.substr(0, kAliasBytes));
  return record;
}

std::string Join(const std::vector<std::string>& records, std::string_view tail = {}) {
  std::string bytes;
  for (const auto& r : records) bytes += r;
  bytes += tail;
  return bytes;
}

// The user file below the main directory kMainDir, held in memory.
class UserFileTest : public ::testing::Test {
 protected:
  platform::MemoryFile& Write(const std::vector<std::string>& records, std::string_view tail = {}) {
    return files_.Add(UserFilePath(kMainDir), Join(records, tail));
  }
  std::optional<std::string> Lookup(std::string_view name) const {
    return LookupAlias(kMainDir, name, files_);
  }
  platform::MemoryFileSystem files_;
};

TEST_F(UserFileTest, Lookups) {
  Write({Record("Samantha Jones", "Sammy"), Record("Sam", "The Sam"), Record("Ann Lee", ""),
         Record("Bob", "Bobby"), Record("Bo", "Bo Two")});
  struct Case {
    const char* name;
    std::optional<std::string> want;
  } const cases[] = {
      {"Sam", "The Sam"},         // the exact record wins over an earlier prefix match
      {"Saman", "Sammy"},         // no exact record: the first prefix match
      {"Ann Lee", ""},            // an empty alias is still a match
      {"ann lee", std::nullopt},  // letter case counts
      {"Bo", "Bo Two"},          {"Nobody", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.name), c.want) << c.name;
}

TEST_F(UserFileTest, PartialLastRecordIsNotARecord) {
  // 1,000 bytes: three records and 232 bytes that are not one.
  Write({Record("A", "a"), Record("B", "b"), Record("C", "c")},
        Record("D", "d").substr(0, 1000 - 3 * kUserRecordBytes));
  EXPECT_EQ(Lookup("C"), "c");
  EXPECT_EQ(Lookup("D"), std::nullopt);
}

TEST_F(UserFileTest, AliasFillingItsFieldEndsAtTheRecord) {
  Write({Record("Long", std::string(56, 'L'))});
  EXPECT_EQ(Lookup("Long"), std::string(56, 'L'));
}

TEST_F(UserFileTest, NoMainDirOrNoFile) {
  EXPECT_EQ(LookupAlias("", "Sam", files_), std::nullopt);
  EXPECT_EQ(Lookup("Sam"), std::nullopt);
  Write({Record("Sam", "The Sam")}).FailOpen();
  EXPECT_EQ(Lookup("Sam"), std::nullopt);
}

TEST_F(UserFileTest, RecordsAcrossReadChunks) {
  std::vector<std::string> records(3000, Record("Filler", "f"));
  records.push_back(Record("Late", "found"));
  Write(records);
  EXPECT_EQ(Lookup("Late"), "found");
}

TEST_F(UserFileTest, ShortReadEndsTheFile) {
  // Fewer bytes than asked for are the end of the file as far as the lookup
  // can tell: the records in them count, a piece of one does not.
  const std::vector<std::string> records = {Record("A", "a"), Record("B", "b"), Record("C", "c")};
  for (const std::size_t at : {2 * kUserRecordBytes, 2 * kUserRecordBytes + 100}) {
    Write(records).ShortReadAt(at);
    EXPECT_EQ(Lookup("B"), "b") << at;
    EXPECT_EQ(Lookup("C"), std::nullopt) << at;
  }
}

TEST_F(UserFileTest, ReadErrorGivesNoAlias) {
  // The exact record lies behind the fault: the prefix match found before it
  // is no answer. An exact record before the fault is.
  std::vector<std::string> records(2000, Record("Filler", "f"));
  records[10] = Record("Samantha Jones", "Sammy");
  records[20] = Record("Bob", "Bobby");
  records[1500] = Record("Sam", "The Sam");
  Write(records).FailReadAt(1200 * kUserRecordBytes);
  EXPECT_EQ(Lookup("Sam"), std::nullopt);
  EXPECT_EQ(Lookup("Bob"), "Bobby");
  Write(records);
  EXPECT_EQ(Lookup("Sam"), "The Sam");
}

TEST(UserFile, FoundOnDiskWhateverTheLetterCase) {
  TempDir dir;
  MakeDir(dir / "mwork");
  WriteFile(dir / "mwork/users.dat", Record("Sam", "The Sam"));
  EXPECT_EQ(LookupAlias(dir.path() + "\\", "Sam"), "The Sam");
}

TEST_F(UserFileTest, ManyNamesInOnePass) {
  // Records on both sides of the 1,024-record reads; the exact record for
  // "Sam" and "Bob" comes after a prefix match, and far after it for "Sam".
  std::vector<std::string> records = {Record("Samantha", "Sammy"), Record("Bobby Lee", "BL")};
  for (int i = 0; i < 2500; ++i) records.push_back(Record("Filler " + std::to_string(i), "f"));
  records.push_back(Record("Bob", "Bobby"));
  records.push_back(Record("Sam", "The Sam"));
  records.push_back(Record("EightChr", "eight"));
  records.push_back(Record("EightChrs", "nine"));
  Write(records);
  const std::string longest(kUserRecordBytes + 1, 'x');
  const std::vector<std::string_view> names = {"Sam",    "Saman",    "Bob",     "Sam",
                                               "Nobody", "EightChr", "EightCh", "Filler 2499",
                                               longest,  "Filler 1"};
  const std::vector<std::optional<std::string>> want = {"The Sam",    "Sammy", "Bobby", "The Sam",
                                                        std::nullopt, "eight", "eight", "f",
                                                        std::nullopt, "f"};
  EXPECT_EQ(LookupAliases(kMainDir, names, files_), want);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Lookup(names[i]), want[i]) << names[i];
  EXPECT_EQ(LookupAliases("", names, files_),
            std::vector<std::optional<std::string>>(names.size()));
}

TEST_F(UserFileTest, ReadErrorKeepsOnlyExactRecordsFoundBeforeIt) {
  std::vector<std::string> records(2000, Record("Filler", "f"));
  records[10] = Record("Samantha Jones", "Sammy");
  records[20] = Record("Bob", "Bobby");
  records[1500] = Record("Sam", "The Sam");
  const std::vector<std::string_view> names = {"Sam", "Bob", "Nobody"};
  Write(records).FailReadAt(1200 * kUserRecordBytes);
  EXPECT_EQ(LookupAliases(kMainDir, names, files_),
            (std::vector<std::optional<std::string>>{std::nullopt, "Bobby", std::nullopt}));
  Write(records);
  EXPECT_EQ(LookupAliases(kMainDir, names, files_),
            (std::vector<std::optional<std::string>>{"The Sam", "Bobby", std::nullopt}));
}

}  // namespace
}  // namespace bbsdata
