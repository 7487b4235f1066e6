/*
 * Makes the benchmark's input and the answers to check against: a caller log per node, a user file
 * and pattern files. PlansFor picks where each log's last log-on and last activity line go,
 * WriteLog carries that plan out, and ExpectedRow works out the row from the same plan without
 * reading the log. The space around those lines is filled from blocks of random lines, cached per
 * mix and line ending. Seeds are fixed or derive from node and size, so one build writes the same
 * bytes again. Errors end the process through Fail.
 */
#include "bench_board.h"

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace bench {
namespace {

// The name starts at byte 0 of a record and the alias at byte 200, which leaves the alias 56
// bytes.
constexpr std::size_t kRecord = 256;
constexpr std::size_t kAliasAt = 200;
constexpr std::size_t kPieceLength = 99;
// Lines are taken from blocks of this many bytes, made once per run.
constexpr std::size_t kBlockBytes = 4 << 20;

// A xorshift generator. A state of zero would stay zero for ever; the + 1 gives seed 0 the state
// 1.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1; n must not be zero.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool PerMille(unsigned p) { return Below(1000) < p; }

 private:
  std::uint64_t state_;
};

const std::array<const char*, 10> kVerbs = {"Read",   "Entered", "Downloaded", "Uploaded",
                                            "Joined", "Left",    "Paged",      "Chatted in",
                                            "Posted", "Searched"};
const std::array<const char*, 10> kObjects = {"mail",      "door",        "files", "conference",
                                              "bulletins", "QWK",         "sysop", "user list",
                                              "news",      "voting booth"};

// Lines that name no activity; '#' becomes a random digit.
const std::array<const char*, 24> kNoise = {
    "Read message ### in area General",
    "Time left: ## minutes",
    "Node # idle",
    "Changed to file area ## (Utilities)",
    "Viewed file list of area ##",
    "Displayed ANSI screen WELCOME.ANS",
    "Hung up after ## minutes",
    "CONNECT 33600/ARQ/V34/LAPM/V42BIS",
    "Caller ID: 555-####",
    "Password ok, security level ##",
    "Message scan: ## new in # areas",
    "Event NIGHTLY skipped, caller on line",
    "Logoff by user request",
    "Carrier lost",
    "Zmodem transfer aborted after ##### bytes",
    "Downloads today: # files, ### KB",
    "Wrote comment to sysop (## lines)",
    "Selected protocol Zmodem",
    "Time bank: deposited ## minutes",
    "Checked new files since ##-##-##",
    "Ratio ok: #:# (### KB up, #### KB down)",
    "Expert mode ON",
    "Screen length set to ## lines",
    "Last caller list shown",
};

const std::array<const char*, 6> kActivityTails = {
    "", " (## min)", " GAME##.ZIP ##### bytes", " #### new", " area ##", " at #### bps"};

// Names 0 .. 119 have user records, 120 .. 127 do not.
constexpr std::size_t kNamePool = 128;
constexpr std::size_t kNamesWithRecord = 120;

// The first name changes fastest: 17 gives MARY (17 % 16 = 1) JONES (17 / 16 = 1). The 16 * 8 =
// 128 pairs are distinct and fill kNamePool exactly; from 128 on they repeat.
std::string Name(std::size_t i) {
  static const std::array<const char*, 16> first = {
      "JOHN", "MARY",  "PETER", "SUSAN", "DAVID", "LINDA", "MARK",  "KAREN",
      "PAUL", "NANCY", "STEVE", "LISA",  "BRIAN", "DONNA", "KEVIN", "JANET"};
  static const std::array<const char*, 8> last = {"SMITH",  "JONES", "BAKER", "MILLER",
                                                  "TURNER", "WHITE", "CLARK", "HALL"};
  return std::string(first[i % first.size()]) + " " + last[(i / first.size()) % last.size()];
}

std::string AliasFor(const std::string& name) {
  return "The " + name;
}

void AppendDigits(std::string& out, std::string_view templ, Random& random) {
  for (char c : templ) out.push_back(c == '#' ? static_cast<char>('0' + random.Below(10)) : c);
}

// The text is 11 characters, two blanks, the time and a blank, so it fits the array with its NUL.
void AppendClock(std::string& out, Random& random) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "  %02zu:%02zu:%02zu ", random.Below(24), random.Below(60),
                random.Below(60));
  out += clock;
}

// The name stands at the very start of the line, with no clock before it as the other kinds have,
// and " logged" follows it directly.
void LogOnLine(std::string& line, std::size_t who, Random& random) {
  line = Name(who);
  line += " logged on at ";
  AppendDigits(line, "##:## at 33600 bps, node #, call ######", random);
}

void ActivityLine(std::string& line, std::size_t which, Random& random) {
  line.clear();
  AppendClock(line, random);
  line += Patterns()[which].pattern;
  AppendDigits(line, kActivityTails[random.Below(kActivityTails.size())], random);
}

void NoiseLine(std::string& line, Random& random) {
  line.clear();
  AppendClock(line, random);
  AppendDigits(line, kNoise[random.Below(kNoise.size())], random);
  // Now and then a long line: several entries run together.
  if (random.PerMille(20)) {
    // 2 to 13 further entries. The " ; " between them occurs in no pattern, so joining entries
    // cannot form a match.
    const std::size_t more = 2 + random.Below(12);
    for (std::size_t i = 0; i < more; ++i) {
      line += " ; ";
      AppendDigits(line, kNoise[random.Below(kNoise.size())], random);
    }
  }
}

// The generator relies on noise never matching a pattern or " logged".
void CheckVocabulary() {
  // Checking the templates is enough: a '#' only ever turns into a digit, and no pattern holds a
  // digit.
  const auto& patterns = Patterns();
  for (const char* noise : kNoise) {
    for (const auto& p : patterns) {
      if (std::string_view(noise).find(p.pattern) != std::string_view::npos)
        Fail("noise line matches " + p.pattern);
    }
    if (std::string_view(noise).find(" logged") != std::string_view::npos)
      Fail("noise line holds \" logged\"");
  }
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // With no pattern inside another, an activity line's pattern names a single table entry,
    // whichever order a search tries them in. Two equal patterns are caught here too.
    for (std::size_t j = 0; j < patterns.size(); ++j) {
      if (i != j && patterns[j].pattern.find(patterns[i].pattern) != std::string::npos)
        Fail("pattern inside another: " + patterns[i].pattern);
    }
  }
}

// Blocks of whole lines: noise, with log-on lines where bit 0 of the kind
// is set and activity lines where bit 1 is.
constexpr unsigned kLogOns = 1;
constexpr unsigned kActivities = 2;

// Built on first use and kept, so later logs of the same kind and line ending share the text. Kind
// 2 with CR LF uses slot 5 and seed 1005. Each block ends with a line feed, which
// LogWriter::FillTo depends on.
const std::string& Block(unsigned kind, bool crlf) {
  static std::array<std::string, 8> blocks;
  std::string& block = blocks[kind * 2 + (crlf ? 1 : 0)];
  if (block.empty()) {
    Random random(kind * 2 + (crlf ? 1 : 0) + 1000);
    const std::string eol = crlf ? "\r\n" : "\n";
    // The loop stops after the line that crosses kBlockBytes; the extra room takes that line
    // without a reallocation.
    block.reserve(kBlockBytes + 4096);
    std::string line;
    while (block.size() < kBlockBytes) {
      // The log-on draw comes first, so with both bits set about 2.5% of lines are log-ons and 12%
      // of the remainder, 11.7% of all, are activities.
      if ((kind & kLogOns) && random.PerMille(25)) {
        LogOnLine(line, random.Below(kNamePool), random);
      } else if ((kind & kActivities) && random.PerMille(120)) {
        ActivityLine(line, random.Below(Patterns().size()), random);
      } else {
        NoiseLine(line, random);
      }
      block += line;
      block += eol;
    }
  }
  return block;
}

// Writes a log from the blocks and the lines put in at fixed places.
class LogWriter {
 public:
  LogWriter(const std::string& path, bool crlf)
      : out_(std::fopen(path.c_str(), "wb")), crlf_(crlf) {
    if (!out_) Fail("cannot write " + path);
  }
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  ~LogWriter() {
    if (std::fclose(out_) != 0) Fail("cannot finish a log");
  }
  std::uint64_t Written() const { return written_; }

  void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) Fail("short write");
    written_ += bytes.size();
  }
  void Line(std::string_view line) {
    Write(line);
    Write(crlf_ ? "\r\n" : "\n");
  }
  // Whole lines of the block of that kind until at least `until` bytes are
  // written.
  void FillTo(unsigned kind, std::uint64_t until) {
    // Each kind has its own cursor, so a later call goes on in the block where the last one
    // stopped instead of repeating its start.
    const std::string& block = Block(kind, crlf_);
    std::size_t& cursor = cursors_[kind];
    while (written_ < until) {
      std::size_t end = static_cast<std::size_t>(
          std::min<std::uint64_t>(block.size(), cursor + (until - written_)));
      // Searches from the last wanted byte for the end of its line. With cursor 0, 100 bytes
      // wanted and a line feed at index 129, end goes from 100 to 130 and 130 bytes are written.
      // The overshoot is thus less than one line, and the block's final line feed ensures a hit.
      const void* lf = std::memchr(block.data() + end - 1, '\n', block.size() - (end - 1));
      end = static_cast<std::size_t>(static_cast<const char*>(lf) - block.data()) + 1;
      Write(std::string_view(block).substr(cursor, end - cursor));
      // Starts the block over once it is used up, so a log may be far larger than a block.
      cursor = end == block.size() ? 0 : end;
    }
  }

 private:
  std::FILE* out_;
  bool crlf_;
  std::uint64_t written_ = 0;
  std::array<std::size_t, 4> cursors_{};
};

// One log: where its last log-on and last activity lines sit.
struct LogPlan {
  bool crlf = false;
  std::optional<std::uint64_t> nameAt;      // offset of the last log-on line
  std::optional<std::uint64_t> activityAt;  // offset of the last activity line
  // An index for Name; it counts only when nameAt is set, as finalPattern does only with
  // activityAt.
  std::size_t finalName = 0;
  std::size_t finalPattern = 0;
  bool ctrlZTrailer = false;   // junk with log-ons and patterns after a Ctrl-Z
  std::uint64_t hugeLine = 0;  // a line this long without a line feed, after both
};

std::vector<LogPlan> PlansFor(Shape shape, std::uint64_t size) {
  const auto at = [size](double fraction) {
    return static_cast<std::uint64_t>(static_cast<double>(size) * fraction);
  };
  // Stops at offset 0 for a log smaller than the distance, where the unsigned subtraction would
  // wrap.
  const auto fromEnd = [size](std::uint64_t back) { return size - std::min(size, back); };
  std::vector<LogPlan> plans(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    LogPlan& plan = plans[n];
    const auto u = static_cast<std::uint64_t>(n);
    plan.crlf = n % 2 == 1;
    // The index n = 4 gets name 123, past the 120 with records, so its row must show the plain
    // name. Others are spread over the pool: n = 1 gets (37 + 5) % 128 = 42.
    plan.finalName =
        n == 4 ? kNamesWithRecord + 3 : (u * 37 + 5) % kNamePool;  // one without a record
    plan.finalPattern = (u * 13 + 7) % Patterns().size();
    switch (shape) {
      case Shape::kLastLines:
        plan.nameAt = fromEnd(600 + 90 * u);
        plan.activityAt = fromEnd(150 + 40 * u);
        break;
      case Shape::kLastMatchAt1:
        // Both last lines sit just before the 1% mark, so the remaining 99% is noise. For
        // 10,000,000 bytes and n = 2 the log-on aims at 96,800 and the activity at 99,900.
        plan.nameAt = at(0.01) - std::min(at(0.01), 3000 + 100 * u);
        plan.activityAt = at(0.01) - std::min(at(0.01), 50 * u);
        break;
      case Shape::kNothingMatches:
        break;
      case Shape::kMixed: {
        // The two distances count back from the end of the log. Either line may come first: in the
        // second row the activity lies 50000 back, before the log-on at 5000.
        struct Mixed {
          std::uint64_t nameBack, activityBack;
          bool ctrlZ;
          std::uint64_t huge;
        } const mixed[kNodes] = {
            {200, 100, false, 0},
            {5000, 50000, false, 0},
            {at(0.01), at(0.001), true, 0},
            {at(0.30), at(0.02), false, 0},
            {at(0.05), at(0.60), false, 0},
            {at(0.005), at(0.92), false, 0},
            {at(0.95), at(0.95), false, 0},
            {at(0.20), at(0.10), false, std::max<std::uint64_t>(size / 40, 64 << 10)},
        };
        plan.nameAt = fromEnd(mixed[n].nameBack);
        plan.activityAt = fromEnd(mixed[n].activityBack);
        plan.ctrlZTrailer = mixed[n].ctrlZ;
        plan.hugeLine = mixed[n].huge;
        break;
      }
    }
  }
  return plans;
}

// Must follow the plan exactly as WriteLog does. Text after a Ctrl-Z has no part in the row.
std::string ExpectedRow(const LogPlan& plan) {
  std::string shown;
  if (plan.nameAt) {
    shown = Name(plan.finalName);
    if (plan.finalName < kNamesWithRecord) shown = AliasFor(shown);
  }
  // Pads the name to a 22-column field; the longest alias has 16 characters, so nothing is cut.
  // Without a log-on the field is all blanks.
  shown.resize(22, ' ');
  if (plan.activityAt) shown += Patterns()[plan.finalPattern].activity;
  return shown;
}

void WriteLog(const std::string& path, std::uint64_t size, const LogPlan& plan,
              std::uint64_t seed) {
  Random random(seed);
  LogWriter out(path, plan.crlf);
  struct Event {
    std::uint64_t at;
    int what;  // 0 log-on, 1 activity, 2 the huge line
  };
  std::vector<Event> events;
  if (plan.nameAt) events.push_back({*plan.nameAt, 0});
  if (plan.activityAt) events.push_back({*plan.activityAt, 1});
  if (plan.hugeLine) events.push_back({size - size / 200, 2});
  // Stable, so where both offsets are equal the log-on stays before the activity, in the order
  // they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  // Filler may hold log-ons or activities only while the final line of that sort is still to come.
  // A plan without one starts with the bit clear, so the log has none at all.
  unsigned kind = (plan.nameAt ? kLogOns : 0) | (plan.activityAt ? kActivities : 0);
  std::string line;
  for (const Event& event : events) {
    out.FillTo(kind, event.at);
    if (event.what == 0) {
      LogOnLine(line, plan.finalName, random);
      // From here on the filler has no log-ons, which makes the line just built the last one. With
      // the log-on first, kind goes 3, 2, 0.
      kind &= ~kLogOns;
    } else if (event.what == 1) {
      ActivityLine(line, plan.finalPattern, random);
      kind &= ~kActivities;
    } else {
      // Filler written after the huge line must be pure noise, or the line would not lie beyond
      // both matches.
      if (kind != 0) Fail("the huge line must come after both final lines");
      line.clear();
      while (line.size() < plan.hugeLine) AppendDigits(line, "Zm#d#m ~{}#+CONNECT ", random);
    }
    out.Line(line);
  }
  // Writes nothing if the huge line has already carried the log past its size.
  out.FillTo(kind, size);
  if (plan.ctrlZTrailer) {
    // These lines would change the row if a reader went on past the Ctrl-Z, so a wrong row gives
    // that away.
    out.Write("\x1A");
    for (std::size_t i = 0; i < 50; ++i) {
      LogOnLine(line, i, random);
      out.Line(line);
      ActivityLine(line, i, random);
      out.Line(line);
    }
  }
}

}  // namespace

// Does not return. std::exit runs no destructors of local objects, so a LogWriter still open is
// not closed through its own destructor.
void Fail(const std::string& what) {
  std::fprintf(stderr, "node_rows_bench: %s\n", what.c_str());
  std::exit(2);
}

void MakeDirs(const std::string& path) {
  for (std::size_t at = 0; at != std::string::npos;) {
    // Searching from at + 1 skips a leading slash: "/a/b" makes "/a", then "/a/b". At the last
    // part next is npos, substr takes the whole path and the loop ends. Directories already there
    // are accepted.
    const std::size_t next = path.find('/', at + 1);
    const std::string sofar = path.substr(0, next);
    if (!sofar.empty() && ::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST) {
      Fail("cannot make " + sofar + ": " + std::strerror(errno));
    }
    at = next;
  }
}

// FTW_DEPTH visits a directory after its contents, since remove needs it empty; FTW_PHYS removes a
// symbolic link itself and does not follow it. The result is ignored, so a missing tree is no
// error, and the first failed removal ends the walk.
void RemoveTree(const std::string& path) {
  ::nftw(
      path.c_str(),
      [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// Built once, 100 entries with the verb as the tens digit: index 42 is "Joined files". Plans and
// activity lines refer to entries by index, so the order matters.
const std::vector<PatternEntry>& Patterns() {
  static const std::vector<PatternEntry> all = [] {
    std::vector<PatternEntry> made;
    for (const char* verb : kVerbs) {
      for (const char* object : kObjects) {
        PatternEntry e;
        e.pattern = std::string(verb) + " " + object;
        e.activity = "In " + e.pattern;
        // The min only ever shortens; a plain resize to 24 would pad short texts with NULs. "In
        // Chatted in voting booth" becomes "In Chatted in voting boo".
        e.pattern.resize(std::min<std::size_t>(e.pattern.size(), 24));
        e.activity.resize(std::min<std::size_t>(e.activity.size(), 24));
        made.push_back(e);
      }
    }
    return made;
  }();
  return all;
}

// Keeps the order of the patterns. There must be no more of them than table.entries has room for.
door::ActivityTable TableOf(const std::vector<PatternEntry>& patterns) {
  door::ActivityTable table;
  for (const auto& p : patterns) {
    table.entries[table.count].pattern = p.pattern;
    table.entries[table.count].activity = p.activity;
    ++table.count;
  }
  return table;
}

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kLastLines:
      return "last lines";
    case Shape::kMixed:
      return "mixed";
    case Shape::kLastMatchAt1:
      return "last match at 1%";
    case Shape::kNothingMatches:
      return "nothing matches";
  }
  return "?";
}

std::vector<std::string> WriteUserFile(const std::string& dir, std::size_t records) {
  MakeDirs(dir + "/MWORK");
  std::FILE* out = std::fopen((dir + "/MWORK/USERS.DAT").c_str(), "wb");
  if (!out) Fail("cannot write the user file");
  // The named users fill the last 120 records, so Name(0) is at records - 120 and Name(119) is
  // last. records must be at least 120, or this unsigned difference wraps.
  const std::size_t firstPool = records - kNamesWithRecord;
  std::string block;
  for (std::size_t n = 0; n < records; ++n) {
    // Zero-filled, so the shorter name and alias copied in below are followed by NULs.
    std::string record(kRecord, '\0');
    std::string name;
    std::string alias;
    if (n >= firstPool) {
      name = Name(n - firstPool);
      alias = AliasFor(name);
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "USER %07zu", n);
      name = text;
      // Every third filler user has no alias, and the field stays all NULs.
      if (n % 3 != 0) alias = std::string("Handle ") + text;
    }
    std::memcpy(record.data(), name.data(), name.size());
    std::memcpy(record.data() + kAliasAt, alias.data(), alias.size());
    record[60] = static_cast<char>(n & 0xFF);  // a field the lookup does not read
    block += record;
    // Writes 16384 records at a time; the second test flushes the incomplete block at the end.
    if (block.size() >= (4 << 20) || n + 1 == records) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) Fail("short write");
      block.clear();
    }
  }
  if (std::fclose(out) != 0) Fail("cannot finish the user file");
  std::vector<std::string> callers;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kNodes); ++i) {
    // Picks from the back of the file: Name(119), which is the last record, then 116, 113 and so
    // on.
    callers.push_back(Name(kNamesWithRecord - 1 - i * 3));
  }
  return callers;
}

void WritePatternFiles(const std::string& rgFile, const std::string& tableFile) {
  // Runs before anything is written, as logs and expected rows hold true only if noise matches
  // nothing.
  CheckVocabulary();
  std::ofstream rg(rgFile, std::ios::binary);
  std::ofstream table(tableFile, std::ios::binary);
  for (const auto& p : Patterns()) {
    rg << p.pattern << '\n';
    table << p.pattern << '\t' << p.activity << '\n';
  }
  // The extra pattern finds log-on lines; the table file has no such entry, as they are no
  // activity.
  rg << " logged\n";
  if (!rg || !table) Fail("cannot write the pattern files");
}

LogSet MakeSet(const std::string& dir, Shape shape, std::uint64_t size) {
  LogSet set;
  set.dir = dir;
  const auto plans = PlansFor(shape, size);
  // Directories count from 1, plans from 0. The vectors of the set are filled in step, so one
  // index means the same node in each.
  for (int node = 1; node <= kNodes; ++node) {
    const LogPlan& plan = plans[node - 1];
    const std::string nodeDir = dir + "/node" + std::to_string(node);
    MakeDirs(nodeDir + "/NWORK");
    const std::string path = nodeDir + "/NWORK/CALLERS.LOG";
    // The seed differs between nodes, so their placed lines get different digits. The log is
    // closed when this returns, so the stat below sees its full length.
    WriteLog(path, size, plan, static_cast<std::uint64_t>(node) * 7919 + size);
    set.nodeDirs.push_back(nodeDir);
    set.logs.push_back(path);
    set.expectedRows.push_back(ExpectedRow(plan));
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) Fail("log vanished");
    // Takes the real length: whole lines, the huge line and the Ctrl-Z trailer can carry a log
    // past the size asked for.
    set.bytes += static_cast<std::uint64_t>(st.st_size);
  }
  return set;
}

}  // namespace bench
