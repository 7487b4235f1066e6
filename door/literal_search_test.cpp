#include "door/literal_search.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace door {
namespace {

using Matches = std::set<std::pair<unsigned, std::uint64_t>>;

Matches Plain(const std::vector<std::string>& literals, std::string_view text) {
  Matches found;
  for (unsigned id = 0; id < literals.size(); ++id) {
    if (literals[id].empty()) continue;
    for (std::size_t at = text.find(literals[id]); at != std::string_view::npos;
         at = text.find(literals[id], at + 1)) {
      found.insert({id, at + literals[id].size()});
    }
  }
  return found;
}

TEST(LiteralSearch, EveryOccurrenceOfEveryLiteral) {
  // Small sets (which the library serves with other code than large ones),
  // a set with one-byte literals, and an empty literal, which is left out.
  const std::vector<std::vector<std::string>> sets = {
      {" logged", "Read mail"},
      {" logged", "Read mail", "door", "Door 7"},
      {" logged", "Read mail", "door", "Door 7", "D", "o", "mail", "z q", "yyx"},
      {" logged", "", "Read mail\r"},
  };
  // Runs of one byte around the literals, and texts of every length up to a
  // few hundred bytes: the library once missed matches near a text's end.
  const std::string runs = "xyzq \n\rRDo";
  std::mt19937 random(11);
  for (const auto& literals : sets) {
    const LiteralSearch search(literals);
    ASSERT_TRUE(search.Ready());
    LiteralSearch::Scratch scratch = search.MakeScratch();
    ASSERT_TRUE(scratch.Ready());
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      for (int part = 0, parts = 1 + round % 4; part < parts; ++part) {
        text.append(random() % 200, runs[random() % runs.size()]);
        text += literals[random() % literals.size()];
      }
      text.append(random() % 80, runs[random() % runs.size()]);
      Matches got;
      ASSERT_TRUE(search.Scan(text, scratch, [&](unsigned id, std::uint64_t end) {
        got.insert({id, end});
      }));
      ASSERT_EQ(got, Plain(literals, text)) << "round " << round << ": \"" << text << "\"";
    }
  }
}

TEST(LiteralSearch, LengthsAndNothingToSearchFor) {
  const LiteralSearch search({"ab", "", "abc"});
  EXPECT_EQ(search.Length(0), 2u);
  EXPECT_EQ(search.Length(1), 0u);
  EXPECT_EQ(search.Length(2), 3u);
  EXPECT_FALSE(LiteralSearch({}).Ready());
  EXPECT_FALSE(LiteralSearch({""}).Ready());
}

}  // namespace
}  // namespace door

namespace door {
namespace {

// A library that loses matches near the end of the text, as one build's
// vector code did, or one that loses nothing.
bool LosesTheLastBytes(std::uint64_t end, std::size_t size) {
  return end + 2 >= size;
}
bool LosesTheLastMatchOfLongTexts(std::uint64_t end, std::size_t size) {
  return size > 200 && end == size;
}
bool LosesNothing(std::uint64_t, std::size_t) {
  return false;
}

TEST(LiteralSearch, TheKnownAnswerCheckTurnsAFaultyLibraryOff) {
  const std::vector<std::string> literals = {" logged", "o", "File Area", "Download"};
  struct Case {
    const char* what;
    LiteralSearch::Tamper tamper;
    bool trusted;
  } const cases[] = {
      {"the library as built", nullptr, true},
      {"a tamper that loses nothing", LosesNothing, true},
      {"matches lost in the last bytes", LosesTheLastBytes, false},
      {"the last match of long texts lost", LosesTheLastMatchOfLongTexts, false},
  };
  for (const Case& c : cases) {
    const LiteralSearch search(literals, c.tamper);
    EXPECT_EQ(search.Ready(), c.trusted) << c.what;
    EXPECT_EQ(search.FailedCheck(), !c.trusted) << c.what;
  }
  EXPECT_STRNE(LiteralSearch(literals).Engine(), "none");
}

}  // namespace
}  // namespace door
