#include "door/callers_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/test_support.h"
#include "platform/text_reader.h"

namespace door {
namespace {

using platform::test::TempDir;
using platform::test::WriteFile;

ActivityTable MakeTable(std::initializer_list<std::pair<const char*, const char*>> rows) {
  ActivityTable table;
  for (const auto& [pattern, activity] : rows) {
    table.entries[table.count].pattern = pattern;
    table.entries[table.count].activity = activity;
    ++table.count;
  }
  return table;
}

// The plain way: every piece of the log from its start, later pieces
// overwriting what earlier ones set.
CallerFindings ForwardScan(const std::string& path, const ActivityTable& table) {
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
  EXPECT_TRUE(file.has_value());
  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  CallerFindings found;
  std::string piece;
  while (reader.ReadLine(piece, kLogPieceLength + 1)) {
    if (auto at = piece.find(" logged"); at != std::string::npos) {
      found.name = piece.substr(0, at);
      continue;
    }
    for (std::size_t i = 0; i < table.count; ++i) {
      if (piece.find(table.entries[i].pattern.View()) != std::string::npos) {
        found.activity = table.entries[i].activity.Str();
      }
    }
  }
  return found;
}

CallerFindings FastScan(const std::string& path, const ActivityTable& table) {
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
  EXPECT_TRUE(file.has_value());
  ActivityMatcher matcher(table);
  auto found = ScanCallersLog(*file, matcher);
  EXPECT_TRUE(found.has_value());
  return found.value_or(CallerFindings{});
}

TEST(CallersLog, CasesFromBoards) {
  const ActivityTable table =
      MakeTable({{"Read mail", "Reading mail"}, {"door", "In a door"}, {"Door 7", "Trade Wars"}});
  struct Case {
    const char* what;
    std::string log;
    std::string name;
    std::string activity;
  } const cases[] = {
      {"second caller keeps the first one's activity",
       "Ann Lee logged on\r\nRead mail\r\nBob Ray logged on\r\n", "Bob Ray", "Reading mail"},
      {"later table entry wins whatever the order in the line", "x Door 7 door\n", "",
       "Trade Wars"},
      {"a log-on line is not matched", "Ann logged on, Read mail\n", "Ann", ""},
      {"capital L is no log-on", "Ann Logged on\n", "", ""},
      {"the last line lacks its line feed", "Ann logged\nRead mail", "Ann", "Reading mail"},
      {"Ctrl-Z ends the log",
       "Ann logged\n\x1a"
       "Bob logged\nRead mail\n",
       "Ann", ""},
      {"Ctrl-Z mid-line", "Ann logged\nRead\x1a mail\n", "Ann", ""},
      {"carriage returns are dropped anywhere", "Read\r mail\nA\rnn logged\n", "Ann",
       "Reading mail"},
      {"empty log", "", "", ""},
      {"pattern split across the 99-character piece border", std::string(95, 'x') + "Read mail\n",
       "", ""},
      {"pattern wholly in the second piece", std::string(99, 'x') + "Read mail\n", "",
       "Reading mail"},
      {"log-on in the first piece of a long line", "Ann logged" + std::string(200, 'y') + "\n",
       "Ann", ""},
      {"a CR does not count toward the piece",
       std::string(90, 'x') + std::string(5, '\r') + "Read mail\n", "", "Reading mail"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "CALLERS.LOG", c.log);
    const CallerFindings fast = FastScan(dir / "CALLERS.LOG", table);
    EXPECT_EQ(fast.name, c.name) << c.what;
    EXPECT_EQ(fast.activity, c.activity) << c.what;
  }
}

// Builds a log from pieces that stress the rules: log-on words and patterns
// near the 99-character piece border, carriage returns, Ctrl-Z, very long
// lines and lines of exactly the piece length.
std::string RandomLog(std::mt19937& random, std::size_t approxSize) {
  static const char* const kWords[] = {
      " logged", " logged on", "Read mail", "Read", " mail", "door", "Door 7", "D",      "oor 7",
      "\r",      "\r\n",       "\n",        "\n",   "x",     "yy",   " ",      "logged", "o"};
  std::string log;
  std::uniform_int_distribution<int> pick(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> percent(0, 999);
  while (log.size() < approxSize) {
    const int roll = percent(random);
    if (roll < 6) {
      log.append(std::uniform_int_distribution<int>(90, 110)(random), 'z');
    } else if (roll < 7) {
      log.append(std::uniform_int_distribution<int>(190, 300)(random), 'q');
    } else if (roll == 7 && percent(random) < 50) {
      log.push_back('\x1a');
    } else {
      log += kWords[pick(random)];
    }
  }
  return log;
}

TEST(CallersLog, SameAsForwardScanOnGeneratedLogs) {
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"},
                                         {"door", "In a door"},
                                         {"Door 7", "Trade Wars"},
                                         {"D", "d"},
                                         {"z q", "never"},
                                         {"yyx", "Y"},
                                         {"o", "single o"},
                                         {"mail\n", "never either"}});
  TempDir dir;
  std::mt19937 random(20261222);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = round % 50 == 0 ? 3'000'000 : 50 + round * 7;
    const std::string log = RandomLog(random, size);
    WriteFile(dir / "CALLERS.LOG", log);
    const CallerFindings want = ForwardScan(dir / "CALLERS.LOG", table);
    const CallerFindings got = FastScan(dir / "CALLERS.LOG", table);
    ASSERT_EQ(got.name, want.name) << "round " << round;
    ASSERT_EQ(got.activity, want.activity) << "round " << round;
  }
}

TEST(CallersLog, LinesLongerThanTheReadWindow) {
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}, {"door", "In a door"}});
  TempDir dir;
  std::mt19937 random(7);
  for (const std::string& tail : {std::string("\n"), std::string(), std::string("door\n")}) {
    // One line of 2.5 MB with a log-on and a pattern somewhere inside it,
    // between ordinary lines.
    std::string log = "Ann logged on\nRead mail\n";
    std::string huge = RandomLog(random, 2'500'000);
    std::erase(huge, '\n');
    std::erase(huge, '\x1a');
    log += huge + tail;
    WriteFile(dir / "CALLERS.LOG", log);
    const CallerFindings want = ForwardScan(dir / "CALLERS.LOG", table);
    const CallerFindings got = FastScan(dir / "CALLERS.LOG", table);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.activity, want.activity);
  }
}

}  // namespace
}  // namespace door
