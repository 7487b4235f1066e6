/*
 * Runs the EXITINFO.BBS check on files of chosen sizes in a temporary directory, and once for a
 * local session, then looks for a phrase in the report text. The file cases also compare the
 * number of warnings.
 */
#include "lkpcheck/exit_info_check.h"

#include <gtest/gtest.h>

#include "lkpcheck/test_support.h"
#include "platform/test_support.h"

namespace lkpcheck {
namespace {

using platform::test::ReadFile;
using platform::test::TempDir;
using platform::test::WriteFile;
using test::ProblemsWith;

TEST(ExitInfoCheckTest, KindBySizeAndNothingWritten) {
  struct Case {
    const char* what;
    std::size_t size;  // 0: no file
    const char* said;
    int warnings;
  } const cases[] = {
      {"no file", 0, "none at", 0},
      {"too short for a record", 100, "holds no record", 1},
      {"the basic record", 452, "kind 1, the basic record", 0},
      {"the large record", 2363, "kind 11", 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "EXITINFO.BBS";
    // Filler is enough because the size selects the kind: 452 bytes give kind 1 and 2363 give kind
    // 11, while 100 is below the smallest record.
    const std::string bytes(c.size, 'x');
    if (c.size > 0) WriteFile(path, bytes);
    doorenv::DoorContext door;
    door.InfoFileDir = dir.path();
    Report report;
    CheckExitInfo(report, door);
    EXPECT_NE(report.Text().find(c.said), std::string::npos) << c.what << "\n" << report.Text();
    EXPECT_EQ(report.Warnings(), c.warnings) << c.what;
    if (c.size > 0) {
      // The bytes must come back unchanged, which guards the rule that the check reads only.
      EXPECT_EQ(ReadFile(path), bytes) << c.what;
    }
  }
}

TEST(ExitInfoCheckTest, LocalSessionsReadNone) {
  doorenv::DoorContext door;
  door.LocalMode = 1;
  Report report;
  CheckExitInfo(report, door);
  EXPECT_NE(report.Text().find("not read"), std::string::npos);
}

}  // namespace
}  // namespace lkpcheck
