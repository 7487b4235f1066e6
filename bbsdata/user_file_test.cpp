#include "bbsdata/user_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace bbsdata
