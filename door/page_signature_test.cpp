/*
 * Runs PageSignature against a small user file in a temporary directory, with one table row for
 * each way the aliases can be present, empty or missing.
 */
#include "door/page_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::MakeDir;
using platform::test::TempDir;
using platform::test::WriteFile;

// Each replace puts in as many bytes as it takes out, so the record stays 256 bytes long while the
// alias fits in the last 56.
std::string Record(std::string_view name, std::string_view alias) {
  std::string record(256, '\0');
  record.replace(0, name.size(), name);
  record.replace(200, alias.size(), alias);
  return record;
}

TEST(PageSignature, RecordAliasThenDropFileAliasThenAsBefore) {
  TempDir dir;
  MakeDir(dir / "MWORK");
  WriteFile(dir / "MWORK/USERS.DAT",
            Record("JANE DOE", "Jane") + Record("NO ALIAS", "") + Record("BOB", "Bobby"));
  const std::string mainDir = dir.path() + "/";
  struct Case {
    const char* name;
    const char* userName;
    const char* dropFileAlias;
    // Views the mainDir string above, which has to outlive the table.
    std::string_view mainDir;
    const char* signed_;
  } cases[] = {
      {"the record's alias wins over the drop file's", "JANE DOE", "jane", mainDir, "Jane"},
      {"no record: the drop file's alias", "JOHN SMITH", "DarkStar", mainDir, "DarkStar"},
      {"no user file at all: the drop file's alias", "JOHN SMITH", "DarkStar", "", "DarkStar"},
      {"a record with an empty alias: the drop file's", "NO ALIAS", "Handle", mainDir, "Handle"},
      {"neither gives one: the record's empty alias", "NO ALIAS", "", mainDir, ""},
      {"neither and no record: the caller's name", "JOHN SMITH", "", mainDir, "JOHN SMITH"},
      {"no name: the drop file's alias, no lookup", "", "Ghost", mainDir, "Ghost"},
      {"no name and no alias: nothing", "", "", mainDir, ""},
      {"a prefix of a record's name still finds it", "BO", "Robert", mainDir, "Bobby"},
  };
  // The rows share one expectation, so the row's name is printed to tell which of them failed.
  for (const auto& c : cases) {
    EXPECT_EQ(PageSignature(c.userName, c.dropFileAlias, c.mainDir), c.signed_) << c.name;
  }
}

}  // namespace
}  // namespace door
