/*
 * Checks the windowed scan from the log's end against two plain forward scans that serve as the
 * yardstick, one reading a file and one working on bytes in memory. Hand-written cases pin the
 * rules down; generated logs are then put through both ways and must give the same name and
 * activity. Further tests wrap the log in a source that counts bytes, or inject read failures, to
 * hold the scan to its cost, its stop and its refusal to answer after a failed read. The matcher
 * also runs with its candidate search switched off or made faulty, so both ways of finding lines
 * are compared.
 */
#include "door/callers_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/test_tables.h"
#include "platform/memory_file.h"
#include "platform/test_support.h"
#include "platform/text_reader.h"

namespace door {
namespace {

using platform::test::TempDir;
using platform::test::WriteFile;

using test::MakeTable;

// The plain way: every piece of the log from its start, later pieces
// overwriting what earlier ones set.
CallerFindings ForwardScan(const std::string& path, const ActivityTable& table) {
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
  EXPECT_TRUE(file.has_value());
  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  CallerFindings found;
  std::string piece;
  while (reader.ReadLine(piece, kLogPieceLength + 1)) {
    // A log-on piece sets the name and is then left out of the pattern search: "Ann logged on,
    // Read mail" gives the name "Ann" and no activity. The name is what stands before the first "
    // logged", so it is empty when the piece begins with that word.
    if (auto at = piece.find(" logged"); at != std::string::npos) {
      found.name = piece.substr(0, at);
      continue;
    }
    // There is no early exit: the table's last matching entry must win, wherever it stands in the
    // piece. With "door" before "Door 7" in the table, "x Door 7 door" matches both and ends as
    // the activity of "Door 7".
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
  // A function that returns a value cannot use ASSERT, so a scan without an answer is recorded by
  // the EXPECT above and the caller goes on with empty findings.
  return found.value_or(CallerFindings{});
}

// Each case states its expected answer by hand, so a mistake shared by the fast scan and the
// forward scans would still show here.
TEST(CallersLog, CasesFromBoards) {
  const ActivityTable table =
      MakeTable({{"Read mail", "Reading mail"}, {"door", "In a door"}, {"Door 7", "Trade Wars"}});
  // The border cases count characters after carriage returns are dropped. 95 x's leave room for
  // "Read" in the first piece, so " mail" falls into the second and nothing matches; 99 x's fill
  // the first piece and leave "Read mail" whole in the next. 90 x's, five carriage returns and the
  // nine characters of "Read mail" make exactly 99, one piece; were the returns counted, the
  // pattern would be split.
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
  // Some words are fragments that make a pattern only when they land side by side, such as "D" and
  // "oor 7", or "Read" and " mail". Near misses are as useful here as matches.
  static const char* const kWords[] = {
      " logged", " logged on", "Read mail", "Read", " mail", "door", "Door 7", "D",      "oor 7",
      "\r",      "\r\n",       "\n",        "\n",   "x",     "yy",   " ",      "logged", "o"};
  std::string log;
  std::uniform_int_distribution<int> pick(0, std::size(kWords) - 1);
  // Rolls are in thousandths: about 6 in 1000 steps add a run near the piece length and 1 in 1000
  // a run of two to four pieces. A Ctrl-Z needs a second roll as well, about one step in 20,000,
  // because an early one would hide the rest of the log from the comparison.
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
    // Eight of the 400 rounds use 3 MB, about a dozen windows of the default 256 KB; the others
    // stay under 3 KB and fit in one window.
    const std::size_t size = round % 50 == 0 ? 3'000'000 : 50 + round * 7;
    const std::string log = RandomLog(random, size);
    WriteFile(dir / "CALLERS.LOG", log);
    const CallerFindings want = ForwardScan(dir / "CALLERS.LOG", table);
    const CallerFindings got = FastScan(dir / "CALLERS.LOG", table);
    // The scan stops at the first difference, and the round number is enough to find the log
    // again, since the seed is fixed and the rounds run in order.
    ASSERT_EQ(got.name, want.name) << "round " << round;
    ASSERT_EQ(got.activity, want.activity) << "round " << round;
  }
}

TEST(CallersLog, LinesLongerThanTheReadWindow) {
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}, {"door", "In a door"}});
  TempDir dir;
  std::mt19937 random(7);
  // The tails end the huge line in three ways: with a line feed, with the end of the file, and
  // with a pattern that still belongs to the same line, so that its piece depends on a count begun
  // 2.5 MB earlier.
  for (const std::string& tail : {std::string("\n"), std::string(), std::string("door\n")}) {
    // One line of 2.5 MB with a log-on and a pattern somewhere inside it,
    // between ordinary lines.
    std::string log = "Ann logged on\nRead mail\n";
    std::string huge = RandomLog(random, 2'500'000);
    // Without line feeds the pieces are cut only by length, counted from the start of the line.
    // The carriage returns stay in, so a piece border cannot be worked out from byte offsets
    // alone.
    std::erase(huge, '\n');
    // A Ctrl-Z left inside would end the text there and cut the long line short.
    std::erase(huge, '\x1a');
    log += huge + tail;
    WriteFile(dir / "CALLERS.LOG", log);
    const CallerFindings want = ForwardScan(dir / "CALLERS.LOG", table);
    const CallerFindings got = FastScan(dir / "CALLERS.LOG", table);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.activity, want.activity);
  }
}

// The same rules over bytes in memory: the text up to the first Ctrl-Z
// without its carriage returns, in pieces of at most 99 characters that end
// after a line feed.
CallerFindings ForwardScanOf(std::string_view bytes, const ActivityTable& table) {
  std::string text;
  for (char c : bytes) {
    // Both rules are applied before any piece is cut. Dropped returns therefore take no room in a
    // piece, and "Re\rad mail" becomes "Read mail".
    if (c == '\x1a') break;
    if (c != '\r') text.push_back(c);
  }
  CallerFindings found;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.size(), start + kLogPieceLength);
    // The line feed belongs to the piece it ends, which is why a pattern may contain one as its
    // last character. When none is left, find gives npos, which is never below end. A line feed
    // right after 99 characters lies at end, not below it, and becomes a piece of its own.
    if (const std::size_t lf = text.find('\n', start); lf < end) end = lf + 1;
    const std::string_view piece = std::string_view(text).substr(start, end - start);
    start = end;
    if (const std::size_t at = piece.find(" logged"); at != std::string_view::npos) {
      found.name = piece.substr(0, at);
      continue;
    }
    for (std::size_t i = 0; i < table.count; ++i) {
      if (piece.find(table.entries[i].pattern.View()) != std::string_view::npos) {
        found.activity = table.entries[i].activity.Str();
      }
    }
  }
  return found;
}

TEST(CallersLog, TheSearchRunsHere) {
  // Otherwise every comparison below would only check the way without it.
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}});
  EXPECT_TRUE(ActivityMatcher(table).Candidates().Ready());
  // With kEveryLine the candidate search is not ready, which makes it a second, separate way to
  // the same answer for the comparison at small windows.
  EXPECT_FALSE(ActivityMatcher(table, ActivityMatcher::Search::kEveryLine).Candidates().Ready());
}

// Logs for small windows: carriage returns that join the halves of a
// pattern or of " logged", patterns near piece borders, lines longer than a
// window, and a Ctrl-Z where the scan meets it or before the part it needs.
std::string WindowLog(std::mt19937& random) {
  static const char* const kWords[] = {
      " logged",   " logged on", "Read mail", "Re\rad mail", "Read\r mail", " lo\rgged",
      "\r logged", "door",       "do\ror",    "Door 7",      "D",           "mail",
      "mail\r\n",  "mail\r\r\n", "\r",        "\r\n",        "\n",          "\n",
      "\n",        "x",          "yy",        " ",           "o",           "\r\r"};
  std::uniform_int_distribution<int> pick(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  const std::size_t size = std::uniform_int_distribution<std::size_t>(10, 1200)(random);
  std::string log;
  while (log.size() < size) {
    const int roll = percent(random);
    if (roll < 4) {
      log.append(std::uniform_int_distribution<int>(85, 105)(random), 'z');
    } else if (roll < 6) {
      log.append(std::uniform_int_distribution<int>(150, 320)(random), 'q');
    } else {
      log += kWords[pick(random)];
    }
  }
  // A quarter of the logs get a Ctrl-Z near the end, a quarter get one in the first third, and
  // half get none added.
  switch (percent(random) % 4) {
    case 0:  // a Ctrl-Z near the end, where the backward scan meets it
      // The position is at most 99 bytes before the end; the min keeps the subtraction from
      // wrapping when the log is shorter than that.
      log.insert(log.size() - std::min<std::size_t>(log.size(), percent(random)), "\x1a");
      break;
    case 1:  // one early on, with the answer after it: only the check of
             // the part before the scan finds it
      log.insert(std::uniform_int_distribution<std::size_t>(0, log.size() / 3)(random), "\x1a");
      // The leading line feed closes whatever line the random words left open, so the log-on
      // starts a line of its own. Both added lines follow the Ctrl-Z and must not count.
      log += "\nAnn logged on\r\nRead mail\r\n";
      break;
    default:
      break;
  }
  return log;
}

TEST(CallersLog, SameAsForwardScanAtEveryWindowBorder) {
  const ActivityTable tables[] = {
      MakeTable({{"Read mail", "Reading mail"},
                 {"door", "In a door"},
                 {"Door 7", "Trade Wars"},
                 {"D", "d"},
                 {"z q", "never"},
                 {"yyx", "Y"},
                 {"o", "single o"},
                 {"mail\n", "mail at the end"}}),
      // A line feed alone matches every line end; one inside a pattern, a
      // carriage return or a Ctrl-Z never match.
      MakeTable({{"\n", "line end"},
                 {"ail\nx", "never"},
                 {"d\rm", "never"},
                 {"\x1a", "never"},
                 {"Read", "Read"},
                 {"zzzzzzzzzzzzzzzzzzzzzzzz", "long z"}}),
  };
  std::mt19937 random(42);
  for (int round = 0; round < 1000; ++round) {
    const std::string log = WindowLog(random);
    const platform::MemoryFile file(log);
    // The tables take turns, so each is tried on 500 logs.
    const ActivityTable& table = tables[round % 2];
    const CallerFindings want = ForwardScanOf(log, table);
    for (const auto search :
         {ActivityMatcher::Search::kVectorscan, ActivityMatcher::Search::kEveryLine}) {
      const ActivityMatcher matcher(table, search);
      // Every log is scanned 22 times, with eleven window sizes for each of the two searches. A
      // window of 1 puts a border between all bytes, 99 and 100 lie at the piece length, and 4096
      // exceeds the longest log built here, so it holds the whole text at once.
      for (const std::size_t window : {1, 2, 3, 15, 16, 17, 64, 99, 100, 257, 4096}) {
        const auto got = ScanCallersLog(file, matcher, window);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->name, want.name) << "round " << round << ", window " << window;
        ASSERT_EQ(got->activity, want.activity) << "round " << round << ", window " << window;
      }
    }
  }
}

// Counts the bytes read through it.
class CountingSource final : public platform::ByteSource {
 public:
  // Only a reference is kept, so the wrapped source must outlive this one.
  explicit CountingSource(const platform::ByteSource& inner) : inner_(inner) {}
  std::optional<std::uint64_t> Size() const override { return inner_.Size(); }
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override {
    const std::ptrdiff_t n = inner_.ReadAt(offset, buffer);
    // A negative result must not be added: cast to unsigned it would become a huge count.
    if (n > 0) read_ += static_cast<std::uint64_t>(n);
    return n;
  }
  std::uint64_t Read() const { return read_; }

 private:
  const platform::ByteSource& inner_;
  // Mutable because ReadAt is const in the interface, yet has to keep the count.
  mutable std::uint64_t read_ = 0;
};

TEST(CallersLog, AStopEndsTheScanBetweenWindows) {
  // Gigabytes without a line feed are read a window at a time; a stop
  // requested while they are read ends the scan at the next window.
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}});
  const ActivityMatcher matcher(table);  // holds on to the table
  const std::string log(1 << 20, 'x');
  // The three texts put the scan in different places when the stop comes: in one line without a
  // beginning in sight, in a line whose start is far off, and in the check for a Ctrl-Z after the
  // last lines have been seen. Even then no answer is returned.
  for (const std::string& text : {log, "Ann logged on\r\n" + log, log + "\nRead mail\n"}) {
    const platform::MemoryFile file(text);
    const CountingSource counting(file);
    int asked = 0;
    // The first three questions are answered no and the fourth yes. As the scan asks before every
    // window, at most three windows, 12,288 bytes of over a megabyte, may be read.
    const auto got = ScanCallersLog(counting, matcher, 4096, {}, [&] { return ++asked > 3; });
    EXPECT_FALSE(got.has_value());
    EXPECT_LE(counting.Read(), 3u * 4096);
  }
  // Without a stop the same logs are read to their answer.
  const platform::MemoryFile file("Ann logged on\r\n" + log);
  const auto got = ScanCallersLog(file, matcher, 4096, {}, [] { return false; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->name, "Ann");
}

TEST(CallersLog, EachByteIsReadOnce) {
  // Lines of at most 24 bytes.
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}});
  std::string noise;
  // The counter reaches five digits, so the longest line is 17 + 5 + 2 = 24 bytes, the figure the
  // upper limit below relies on.
  for (int i = 0; noise.size() < 300'000; ++i)
    noise += "Viewed file list " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string log;
    std::string name;
    std::string activity;
  } const cases[] = {
      {"nothing matches", noise, "", ""},
      {"the answer in the last lines", noise + "Ann logged on\r\nRead mail\r\n", "Ann",
       "Reading mail"},
      {"the answer half way", noise + "Ann logged on\r\nRead mail\r\n" + noise, "Ann",
       "Reading mail"},
      {"only a name, at the start", "Ann logged on\r\n" + noise, "Ann", ""},
  };
  const ActivityMatcher matcher(table);
  for (const auto& c : cases) {
    const platform::MemoryFile file(c.log);
    const CountingSource counting(file);
    const auto got = ScanCallersLog(counting, matcher, 4096);
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(got->name, c.name) << c.what;
    EXPECT_EQ(got->activity, c.activity) << c.what;
    // Once, but for the start of the line cut by each window's border.
    const std::uint64_t windows = c.log.size() / 4096 + 1;
    // The lower limit holds even when the last lines give the answer, since what lies before them
    // is still searched for a Ctrl-Z.
    EXPECT_GE(counting.Read(), c.log.size()) << c.what;
    EXPECT_LE(counting.Read(), c.log.size() + windows * 24) << c.what;
  }
}

TEST(CallersLog, ReadFailuresGiveNothing) {
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}});
  std::string log;
  for (int i = 0; log.size() < 100'000; ++i) log += "line " + std::to_string(i) + "\n";
  log += "Ann logged on\nRead mail\n";
  const std::uint64_t size = log.size();
  const ActivityMatcher matcher(table);
  // The answer is at the end, but the part before it is read too (for a
  // Ctrl-Z), so a failure anywhere counts.
  for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{1}, size / 2, size - 5}) {
    EXPECT_FALSE(ScanCallersLog(platform::MemoryFile(log).FailReadAt(at), matcher, 4096))
        << "error at " << at;
    EXPECT_FALSE(ScanCallersLog(platform::MemoryFile(log).ShortReadAt(at + 1), matcher, 4096))
        << "cut at " << at + 1;
  }
  EXPECT_FALSE(ScanCallersLog(platform::MemoryFile(log).FailSize(), matcher));
  // The same log without a failure gives its answer, which shows that the refusals above come from
  // the injected failures and not from the text.
  const auto whole = ScanCallersLog(platform::MemoryFile(log), matcher, 4096);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->name, "Ann");
}

TEST(CallersLog, LatestFindingsComeBeforeTheCheckForCtrlZ) {
  const ActivityTable table = MakeTable({{"Read mail", "Reading mail"}});
  const ActivityMatcher matcher(table);
  std::string filler;
  while (filler.size() < 100'000) filler += "Viewed file list\n";
  struct Case {
    const char* what;
    std::string log;
    std::string latestName, name, activity;
  } const cases[] = {
      {"no Ctrl-Z", "Ann logged on\n" + filler + "Bob logged on\nRead mail\n", "Bob", "Bob",
       "Reading mail"},
      {"a Ctrl-Z before the latest lines",
       "Ann logged on\n\x1a" + filler + "Bob logged on\nRead mail\n", "Bob", "Ann", ""},
  };
  for (const auto& c : cases) {
    // Counted because the early report must come exactly once: it is not repeated when the check
    // changes the answer. In the second case the report names Bob, while the returned findings
    // name Ann with no activity, so whoever acts on the report has to compare it with the result.
    int calls = 0;
    CallerFindings latest;
    const auto got =
        ScanCallersLog(platform::MemoryFile(c.log), matcher, 4096, [&](const CallerFindings& f) {
          latest = f;
          ++calls;
        });
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(latest.name, c.latestName) << c.what;
    EXPECT_EQ(got->name, c.name) << c.what;
    EXPECT_EQ(got->activity, c.activity) << c.what;
  }
}

}  // namespace
}  // namespace door

namespace door {
namespace {

// True for a match ending within two bytes of the end of the text: with a size of 10, an end of 8
// is lost and 7 is kept. Adding to end, instead of subtracting from size, avoids wrapping for
// texts shorter than two bytes.
bool LosesMatchesAtTheEnd(std::uint64_t end, std::size_t size) {
  return end + 2 >= size;
}

TEST(CallersLog, ALibraryFailingItsCheckGivesWayToEveryLine) {
  const ActivityTable table = MakeTable({{"File Area", "Browsing"}, {"Download", "Downloading"}});
  const ActivityMatcher faulty(table, ActivityMatcher::Search::kVectorscan, LosesMatchesAtTheEnd);
  const ActivityMatcher sound(table);
  // The fault is noticed before any log is scanned, and the matcher falls back by itself; the
  // scans below need no special handling.
  EXPECT_TRUE(faulty.Candidates().FailedCheck());
  EXPECT_EQ(faulty.InUse(), ActivityMatcher::Search::kEveryLine);
  EXPECT_EQ(sound.InUse(), ActivityMatcher::Search::kVectorscan);
  // Matches at the very end of the text, as the faulty library loses them.
  for (const char* log : {"Ann logged on\r\nFile Area\r\nDownload", "Bo logged\nDownload\n",
                          "x\r\nFile Area\r\n Download\r\n"}) {
    const platform::MemoryFile file(log);
    const auto found = ScanCallersLog(file, faulty);
    ASSERT_TRUE(found) << log;
    // A lost match would show: the first and third logs would fall back to "Browsing" from the
    // line before, and the second would have no activity.
    EXPECT_EQ(found->activity, "Downloading") << log;
    const auto same = ScanCallersLog(file, sound);
    ASSERT_TRUE(same) << log;
    EXPECT_EQ(found->name, same->name) << log;
    EXPECT_EQ(found->activity, same->activity) << log;
  }
}

}  // namespace
}  // namespace door
