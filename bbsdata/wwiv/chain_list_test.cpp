/*
 * Tests the chain list on JSON text written out in place and on bare command lines, with no files
 * involved. The first test follows parsed entries through to their mode, flag and lkp check; the
 * second covers the word splitting alone.
 */
#include "bbsdata/wwiv/chain_list.h"

#include <gtest/gtest.h>

namespace bbsdata {
namespace {

// The later entries probe the defaults: an unknown mode word becomes kSocket, a multi_user of 1 is
// no boolean and counts as false, and an empty entry still yields a chain.
TEST(WwivChains, ModesAndMultiUserAsChainsJsonHoldsThem) {
  // As WWIV 5.9 writes the file (cereal: the mode a word, flags booleans).
  const auto chains = WwivChains(R"({"version": 1, "chains": [
      {"filename": "cd /srv/doors/lookabout && lkp --dropfile %E LKP.CFG",
       "description": "Lookabout", "exec_mode": "none", "multi_user": true},
      {"filename": "/usr/local/bin/lkp --node %N --dropfile %R LKP.CFG",
       "exec_mode": "STDIO", "multi_user": false},
      {"filename": "tw2002", "exec_mode": "SOCK_PORT"},
      {"filename": "old", "exec_mode": "SOMETHING_NEW", "multi_user": 1},
      {}]})");
  ASSERT_TRUE(chains);
  // Must stop the test on a mismatch, since the loop below indexes want by the chains' count.
  ASSERT_EQ(chains->size(), 5u);
  struct Want {
    WwivExecMode mode;
    bool multiUser;
    bool runsLkp;
  };
  const Want want[] = {{WwivExecMode::kSocket, true, true},
                       {WwivExecMode::kStdio, false, true},
                       {WwivExecMode::kListenPort, false, false},
                       {WwivExecMode::kSocket, false, false},  // unknown: WWIV's default
                       {WwivExecMode::kSocket, false, false}};
  for (std::size_t i = 0; i < chains->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*chains)[i].execMode, want[i].mode);
    EXPECT_EQ((*chains)[i].multiUser, want[i].multiUser);
    EXPECT_EQ(WwivChainRunsLkp((*chains)[i].filename), want[i].runsLkp);
  }
  EXPECT_EQ((*chains)[0].description, "Lookabout");
  EXPECT_EQ(WwivExecModeName(WwivExecMode::kSocket), "DOOR32 (Socket)");
  // Valid JSON whose "chains" is no array is refused just like text that does not parse.
  EXPECT_FALSE(WwivChains("{\"chains\": 3}"));
  EXPECT_FALSE(WwivChains("not json"));
}

// The false cases hold "lkp" only as part of a longer word or as a directory in the middle of a
// path, so a plain substring search would fail here.
TEST(WwivChains, WhichCommandLinesRunLkp) {
  const std::pair<std::string_view, bool> cases[] = {
      {"lkp LKP.CFG", true},
      {"cd /d && /usr/local/bin/lkp --node %N LKP.CFG", true},
      {"cd /d;lkp x", true},
      {"lkpcheck LKP.CFG", false},
      {"/usr/bin/notlkp x", false},
      {"/srv/lkp/door", false},
      {"", false},
  };
  for (const auto& [line, runs] : cases) EXPECT_EQ(WwivChainRunsLkp(line), runs) << line;
}

}  // namespace
}  // namespace bbsdata
