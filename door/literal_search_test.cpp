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
