/*
 * Checks which mismatches between the drop file's caller and the records' caller are reported, and
 * with which of the two warnings. A table of cases varies the name on the node, the source of the
 * node and the node count against one fixed caller, and a second test covers the inputs that must
 * keep the check silent.
 */
#include "lkpcheck/caller_check.h"

#include <gtest/gtest.h>

#include "lkpcheck/test_support.h"

namespace lkpcheck {
namespace {

using doorenv::NodeSource;
using test::ProblemsWith;

TEST(CallerCheckTest, TheRecordsNameAgainstTheDropFiles) {
  const struct {
    const char* what;
    const char* onNode;  // the records' name
    NodeSource nodeFrom;
    bool dropFileGivesNode;
    int nodeCount;
    const char* problem;  // nullptr: none
  } cases[] = {
      {"same caller, other letter case", "JANE CALLER ", NodeSource::kTask, false, 2, nullptr},
      {"the alias", "janie", NodeSource::kTask, false, 2, nullptr},
      {"nobody on the node", "", NodeSource::kTask, false, 2, nullptr},
      {"another caller", "Bob Ray", NodeSource::kTask, false, 2, "left from an earlier call"},
      {"no node given, several nodes", "Bob Ray", NodeSource::kDefault, false, 2,
       "no node is given"},
      {"no node given, the drop file names it", "Bob Ray", NodeSource::kDefault, true, 2,
       "left from an earlier call"},
      {"no node given, one node", "Bob Ray", NodeSource::kDefault, false, 1,
       "left from an earlier call"},
  };
  // The caller is on node 1 as Jane Caller, alias Janie, in every case. The three Bob Ray cases
  // with kDefault differ only in dropFileGivesNode and nodeCount, and show that both must fit
  // before the "no node is given" warning is chosen.
  for (const auto& c : cases) {
    doorenv::DoorContext door;
    door.Node = 1;
    door.UserName = "Jane Caller";
    door.Alias = "Janie";
    Report report;
    CheckCallerOnNode(report, door, {true, c.nodeFrom, c.dropFileGivesNode},
                      NodeCaller{c.onNode, "callers log"}, c.nodeCount);
    if (c.problem == nullptr) {
      EXPECT_TRUE(report.Problems().empty()) << c.what << "\n" << report.Text();
    } else {
      EXPECT_EQ(report.Problems().size(), 1u) << c.what;
      // The records' name is matched with its opening quote only, the drop file's name with both.
      EXPECT_EQ(ProblemsWith(report, c.problem, "\"Jane Caller\"", "\"" + std::string(c.onNode)), 1)
          << c.what << "\n"
          << report.Text();
    }
  }
}

TEST(CallerCheckTest, NothingWithoutADropFileOrRecords) {
  doorenv::DoorContext door;
  door.UserName = "Jane Caller";
  Report report;
  // Bob is not Jane Caller, so only the early return keeps these two calls silent: the first has
  // no drop file, the second no records. They share one report, so the check below covers both.
  CheckCallerOnNode(report, door, {false, NodeSource::kTask, false}, NodeCaller{"Bob", "log"}, 2);
  CheckCallerOnNode(report, door, {true, NodeSource::kTask, false}, std::nullopt, 2);
  EXPECT_TRUE(report.Problems().empty());
}

}  // namespace
}  // namespace lkpcheck
