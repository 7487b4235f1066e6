#include "door/incremental_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/scan_record.h"
#include "door/test_tables.h"
#include "platform/memory_file.h"

namespace door {
namespace {

using test::MakeTable;

// Bytes that make the rules' edges likely: log-on words, patterns split by
// carriage returns, line ends of both kinds, a rare Ctrl-Z, long lines.
std::string RandomBytes(std::mt19937& random, std::size_t most) {
  static const char* const kTokens[] = {"Ann logged on\r\n",
                                        " logged",
                                        "Bob",
                                        "chat",
                                        "ch\rat",
                                        "file",
                                        "mail",
                                        "\r\n",
                                        "\n",
                                        "\r",
                                        " ",
                                        "x",
                                        "z",
                                        "\x1a",
                                        "lo",
                                        "gged",
                                        "at\r\n"};
  std::string out;
  const std::size_t length = random() % (most + 1);
  while (out.size() < length) {
    const std::size_t pick = random() % std::size(kTokens);
    // A Ctrl-Z only now and then, so that most logs have text after it.
    if (kTokens[pick][0] == '\x1a' && random() % 8 != 0) continue;
    if (random() % 40 == 0) out.append(random() % 250, 'y');  // pieces of long lines
    out += kTokens[pick];
  }
  return out;
}

struct Log {
  std::string bytes;
  LogIdentity id{1, 1};
};

// What a start with the record gives is what a scan from the start gives;
// the record it leaves is carried to the next start through its encoding.
void ExpectLikeFullScan(const Log& log, const ActivityMatcher& matcher,
                        std::optional<ScanRecord>& record, std::int64_t now,
                        const std::string& what) {
  const platform::MemoryFile file(log.bytes);
  const auto full = ScanLogFindings(file, matcher, 1 + log.bytes.size() % 61);
  ASSERT_TRUE(full);
  // The text ends at the first Ctrl-Z, wherever the scan met it.
  const std::size_t z = log.bytes.find('\x1a');
  ASSERT_EQ(full->ctrlZ, z == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(z));
  const auto outcome = ScanFromRecord(file, log.id, matcher, record, now, 1 + now % 53);
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->found, *full) << what << "\nlog: " << testing::PrintToString(log.bytes);
  ASSERT_TRUE(outcome->fresh);
  EXPECT_LE(outcome->fresh->offset, log.bytes.size());
  if (outcome->fresh->offset > 0) {
    EXPECT_EQ(log.bytes[outcome->fresh->offset - 1], '\n');
  }
  record = DecodeScanRecord(EncodeScanRecord(*outcome->fresh));
  ASSERT_EQ(record, outcome->fresh);
}

TEST(IncrementalScan, EveryChangeOfTheLogGivesTheRowsOfAFullScan) {
  const ActivityTable tables[] = {
      MakeTable({{"chat", "Chatting"}, {"file", "Files"}, {"at", ""}, {"mail", "Mail"}}),
      MakeTable({{"mail", "Reading"}, {"Bob", "Bobbing"}, {"x\n", "Ex"}}),
  };
  const ActivityMatcher matchers[] = {
      ActivityMatcher(tables[0]), ActivityMatcher(tables[1]),
      ActivityMatcher(tables[0], ActivityMatcher::Search::kEveryLine)};
  std::mt19937 random(20);
  int fromRecord = 0;
  for (int logNumber = 0; logNumber < 1000; ++logNumber) {
    Log log;
    std::optional<ScanRecord> record;
    std::size_t table = 0;
    std::int64_t now = 1'000'000;
    for (int step = 0; step < 12; ++step) {
      std::string what;
      // Small logs, so that every byte lies in a hashed span (bytes changed
      // in place between them are what the daily scan from the start is for).
      switch (log.bytes.size() > 6000 ? 3 : random() % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
          what = "append";
          log.bytes += RandomBytes(random, 300);
          break;
        case 4:
          what = "one byte appended";  // splits CR LF pairs and lines
          log.bytes += "\r\n\x1a"[random() % 3];
          break;
        case 5:
          if (!log.bytes.empty()) {
            what = "rewrite in place";
            log.bytes[random() % log.bytes.size()] = "\n\rab \x1a"[random() % 6];
          }
          break;
        case 6:
          what = "truncate";
          log.bytes.resize(random() % (log.bytes.size() + 1));
          log.bytes += RandomBytes(random, 100);
          break;
        case 7:
          what = "replace";
          log.bytes = RandomBytes(random, 400);
          ++log.id.inode;
          break;
        case 8:
          what = "table changed";
          table = (table + 1) % std::size(matchers);
          break;
        default:
          if (record && random() % 2) {
            what = "record corrupted";
            std::string bytes = EncodeScanRecord(*record);
            bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
            record = DecodeScanRecord(bytes);
          } else if (record) {
            // A forged record that still reads: another offset, another
            // name. (One with the right key is as good as the door's own.)
            what = "record forged";
            const std::uint64_t offset = random() % (log.bytes.size() + 1);
            if (offset != record->offset) {
              record->offset = offset;
              record->found.name = "Forged";
            }
          }
          break;
      }
      if (record && record->offset > 0) ++fromRecord;
      now += static_cast<std::int64_t>(random() % 3600);
      ExpectLikeFullScan(log, matchers[table], record, now, what);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(fromRecord, 4000);  // the records were used, not only passed over
}

TEST(IncrementalScan, ScansOnlyFromTheRecordAndFromTheStartWhenItDoesNotFit) {
  const ActivityTable table = MakeTable({{"chat", "Chatting"}, {"mail", "Mail"}});
  const ActivityMatcher matcher(table);
  const std::string head = "Ann logged on\r\nchat\r\nBob logged on\r\nmail\r\nhalf a li";
  platform::MemoryFile first(head);
  auto outcome = ScanFromRecord(first, {7, 9}, matcher, std::nullopt, 5000);
  ASSERT_TRUE(outcome && outcome->fresh);
  EXPECT_EQ(outcome->way, ScanWay::kFromStart);
  EXPECT_STREQ(outcome->whyFull, "no record");
  EXPECT_EQ(outcome->fresh->offset, head.rfind('\n') + 1);  // the last line is not remembered
  const ScanRecord record = *outcome->fresh;

  const std::string grown = head + "ne\r\n logged\r\n";
  platform::MemoryFile later(grown);
  outcome = ScanFromRecord(later, {7, 9}, matcher, record, 5000);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->way, ScanWay::kFromRecord);
  EXPECT_EQ(outcome->found.name, "");  // an empty log-on name beats Bob
  EXPECT_EQ(outcome->found.activity, 1u);

  struct Case {
    const char* what;
    LogIdentity id;
    std::string bytes;
    std::int64_t now;
    const char* why;
  } const cases[] = {
      {"another inode", {7, 10}, grown, 5000, "another file"},
      {"shorter", {7, 9}, head.substr(0, 10), 5000, "the log is shorter"},
      {"first bytes", {7, 9}, "X" + grown.substr(1), 5000, "the log's first bytes differ"},
      {"a day later", {7, 9}, grown, 5000 + kFullScanEverySeconds, "the daily scan from the start"},
      {"clock went back", {7, 9}, grown, 4000, "the daily scan from the start"},
  };
  for (const Case& c : cases) {
    const platform::MemoryFile file(c.bytes);
    outcome = ScanFromRecord(file, c.id, matcher, record, c.now);
    ASSERT_TRUE(outcome) << c.what;
    EXPECT_EQ(outcome->way, ScanWay::kFromStart) << c.what;
    EXPECT_STREQ(outcome->whyFull, c.why) << c.what;
    EXPECT_EQ(outcome->found, ScanLogFindings(file, matcher)) << c.what;
  }
  const ActivityTable other = MakeTable({{"chat", "Chatting"}, {"mail", "Post"}});
  const ActivityMatcher otherMatcher(other);
  EXPECT_STREQ(RecordMismatch(later, {7, 9}, otherMatcher, record).value_or(""),
               "the patterns or rules changed");
}

TEST(IncrementalScan, TheDailyScanFromTheStartSeesWhatTheKeyCannot) {
  const ActivityTable table = MakeTable({{"chat", "Chatting"}, {"mail", "Mail"}});
  const ActivityMatcher matcher(table);
  std::string log = "Ann logged on\r\n";
  while (log.size() < 3 * kKeySpan) log += "chat\r\n";
  auto outcome = ScanFromRecord(platform::MemoryFile(log), {1, 2}, matcher, std::nullopt, 0);
  ASSERT_TRUE(outcome && outcome->fresh);
  // Changed in place between the two hashed spans, nothing appended.
  log.replace(log.size() / 2, 4, "mail");
  const platform::MemoryFile changed(log);
  outcome = ScanFromRecord(changed, {1, 2}, matcher, outcome->fresh, 60);
  ASSERT_TRUE(outcome && outcome->fresh);
  EXPECT_EQ(outcome->way, ScanWay::kFromRecord);
  EXPECT_EQ(outcome->found.activity, 0u);  // not seen: the record's finding stands
  outcome = ScanFromRecord(changed, {1, 2}, matcher, outcome->fresh, kFullScanEverySeconds);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->way, ScanWay::kFromStart);
  EXPECT_EQ(outcome->found.activity, 0u);  // "chat" after "mail" still
  EXPECT_EQ(outcome->found, ScanLogFindings(changed, matcher));
}

TEST(ScanRecord, OnlyAWholeRecordOfThisVersionReads) {
  ScanRecord record{1, 2, 300, 4, 5, 6, 1'700'000'000, {"Ann Lee", 3, std::nullopt}};
  const std::string bytes = EncodeScanRecord(record);
  EXPECT_EQ(DecodeScanRecord(bytes), record);
  record.found = {std::string(), std::nullopt, 299};
  EXPECT_EQ(DecodeScanRecord(EncodeScanRecord(record)), record);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string flipped = bytes;
    flipped[at] ^= 0x20;
    EXPECT_FALSE(DecodeScanRecord(flipped)) << "byte " << at;
    EXPECT_FALSE(DecodeScanRecord(bytes.substr(0, at))) << "cut at " << at;
  }
  EXPECT_FALSE(DecodeScanRecord(bytes + "x"));
  // A Ctrl-Z at or past the offset cannot have been seen before it.
  record.found.ctrlZ = 300;
  EXPECT_FALSE(DecodeScanRecord(EncodeScanRecord(record)));
}

}  // namespace
}  // namespace door
