#include "bbsdata/user_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "platform/test_support.h"

namespace bbsdata {
namespace {

using platform::test::MakeDir;
using platform::test::TempDir;
using platform::test::WriteFile;

std::string Record(std::string_view name, std::string_view alias) {
  std::string record(kUserRecordBytes, '\0');
  record.replace(0, name.size(), name);
  record.replace(kAliasOffset, std::min(alias.size(), kAliasBytes), alias.substr(0, kAliasBytes));
  return record;
}

class UserFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDir(dir_ / "MWORK"); }
  void Write(const std::vector<std::string>& records, std::string_view tail = {}) {
    std::string bytes;
    for (const auto& r : records) bytes += r;
    bytes += tail;
    WriteFile(dir_ / "MWORK/USERS.DAT", bytes);
  }
  // The main directory as the board writes it, with its final backslash.
  std::string MainDir() const { return dir_.path() + "\\"; }
  TempDir dir_;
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
  for (const auto& c : cases) EXPECT_EQ(LookupAlias(MainDir(), c.name), c.want) << c.name;
}

TEST_F(UserFileTest, PartialLastRecordIsNotARecord) {
  // 1,000 bytes: three records and 232 bytes that are not one.
  Write({Record("A", "a"), Record("B", "b"), Record("C", "c")},
        Record("D", "d").substr(0, 1000 - 3 * kUserRecordBytes));
  EXPECT_EQ(LookupAlias(MainDir(), "C"), "c");
  EXPECT_EQ(LookupAlias(MainDir(), "D"), std::nullopt);
}

TEST_F(UserFileTest, AliasFillingItsFieldEndsAtTheRecord) {
  Write({Record("Long", std::string(56, 'L'))});
  EXPECT_EQ(LookupAlias(MainDir(), "Long"), std::string(56, 'L'));
}

TEST_F(UserFileTest, NoMainDirOrNoFile) {
  EXPECT_EQ(LookupAlias("", "Sam"), std::nullopt);
  EXPECT_EQ(LookupAlias(MainDir(), "Sam"), std::nullopt);
}

TEST_F(UserFileTest, RecordsAcrossReadChunks) {
  std::vector<std::string> records(3000, Record("Filler", "f"));
  records.push_back(Record("Late", "found"));
  Write(records);
  EXPECT_EQ(LookupAlias(MainDir(), "Late"), "found");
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
  EXPECT_EQ(LookupAliases(MainDir(), names), want);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(LookupAlias(MainDir(), names[i]), want[i]) << names[i];
  }
  EXPECT_EQ(LookupAliases("", names), std::vector<std::optional<std::string>>(names.size()));
}

TEST_F(UserFileTest, ReadErrorKeepsWhatWasFound) {
  std::string bytes = Record("Ann", "Annie") + Record("Bob Ray", "prefix");
  for (int i = 0; i < 2000; ++i) bytes += Record("Filler", "f");
  bytes += Record("Bob", "exact");
  const std::vector<std::string_view> names = {"Ann", "Bob"};
  // The error falls in the second read, before the exact record for Bob.
  const platform::MemoryFile failing =
      platform::MemoryFile(bytes).FailReadAt(1500 * kUserRecordBytes);
  EXPECT_EQ(FindAliases(failing, names),
            (std::vector<std::optional<std::string>>{"Annie", "prefix"}));
  EXPECT_EQ(FindAliases(platform::MemoryFile(bytes), names),
            (std::vector<std::optional<std::string>>{"Annie", "exact"}));
}

}  // namespace
}  // namespace bbsdata
