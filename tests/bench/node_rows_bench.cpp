// Building the eight node rows on a board with a long history, side by side
// with `grep -c -F -f patterns` over the same eight callers logs.
//
// The data is made once per run in a temporary directory (LKP_BENCH_DIR
// names another parent directory): a user file of 100,000 records, a table
// of 100 patterns (also written one per line for grep), and two sets of
// eight callers logs, of 1 MB and of 64 MB each (LKP_BENCH_LARGE_MB changes
// the larger size). In every log the last log-on line and the last line with
// a pattern sit at a different distance from the end, from the last few
// lines to the first tenth of the file, so the rows cost what a board with
// an idle caller or a forgotten node costs.
//
// Peak memory is measured in a fresh process per set (this program started
// again with --peak-rss), so the figures of both sets are comparable; grep's
// peak comes from /usr/bin/time where it is installed.
//
//   lkp_node_rows_bench [--benchmark_filter=...] [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "door/activity_matcher.h"
#include "door/control_files.h"
#include "door/node_status.h"

extern char** environ;

namespace {

constexpr int kNodes = 8;
constexpr std::size_t kUserRecords = 100000;
constexpr std::size_t kRecord = 256;
constexpr std::size_t kAliasAt = 200;
constexpr std::size_t kPieceLength = 99;

// ---------------------------------------------------------------- helpers

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool Percent(unsigned p) { return Below(1000) < p * 10; }
  // Per mille, for the rarer kinds of line.
  bool PerMille(unsigned p) { return Below(1000) < p; }

 private:
  std::uint64_t state_;
};

void Fail(const std::string& what) {
  std::fprintf(stderr, "node_rows_bench: %s\n", what.c_str());
  std::exit(2);
}

void MakeDirs(const std::string& path) {
  std::string sofar;
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t next = path.find('/', at + 1);
    sofar = path.substr(0, next);
    if (!sofar.empty() && ::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST) {
      Fail("cannot make " + sofar + ": " + std::strerror(errno));
    }
    at = next;
  }
}

// Writes a file in large blocks as it is produced.
class BlockWriter {
 public:
  explicit BlockWriter(const std::string& path) : out_(std::fopen(path.c_str(), "wb")) {
    if (!out_) Fail("cannot write " + path);
    buffer_.reserve(kBlock + 4096);
  }
  ~BlockWriter() {
    Flush();
    std::fclose(out_);
  }
  std::string& Buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kBlock) Flush();
  }
  std::uint64_t Written() const { return written_ + buffer_.size(); }

 private:
  static constexpr std::size_t kBlock = 4 << 20;
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
      Fail("short write");
    written_ += buffer_.size();
    buffer_.clear();
  }
  std::FILE* out_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// ---------------------------------------------------------- board content

// LKACTION-like table: "Verb object" patterns, each naming an activity.
const std::array<const char*, 10> kVerbs = {"Read",   "Entered", "Downloaded", "Uploaded",
                                            "Joined", "Left",    "Paged",      "Chatted in",
                                            "Posted", "Searched"};
const std::array<const char*, 10> kObjects = {"mail",      "door",        "files", "conference",
                                              "bulletins", "QWK",         "sysop", "user list",
                                              "news",      "voting booth"};

struct PatternEntry {
  std::string pattern;
  std::string activity;
};

std::vector<PatternEntry> MakePatterns() {
  std::vector<PatternEntry> all;
  for (const char* verb : kVerbs) {
    for (const char* object : kObjects) {
      PatternEntry e;
      e.pattern = std::string(verb) + " " + object;
      e.activity = std::string("In ") + e.pattern;
      e.pattern.resize(std::min<std::size_t>(e.pattern.size(), 24));
      e.activity.resize(std::min<std::size_t>(e.activity.size(), 24));
      all.push_back(e);
    }
  }
  return all;
}

door::ActivityTable TableOf(const std::vector<PatternEntry>& patterns) {
  door::ActivityTable table;
  for (const auto& p : patterns) {
    table.entries[table.count].pattern = p.pattern;
    table.entries[table.count].activity = p.activity;
    ++table.count;
  }
  return table;
}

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

std::string Names(std::size_t i) {
  static const std::array<const char*, 16> first = {
      "JOHN", "MARY",  "PETER", "SUSAN", "DAVID", "LINDA", "MARK",  "KAREN",
      "PAUL", "NANCY", "STEVE", "LISA",  "BRIAN", "DONNA", "KEVIN", "JANET"};
  static const std::array<const char*, 8> last = {"SMITH",  "JONES", "BAKER", "MILLER",
                                                  "TURNER", "WHITE", "CLARK", "HALL"};
  return std::string(first[i % first.size()]) + " " + last[(i / first.size()) % last.size()];
}
constexpr std::size_t kNamePool = 128;  // names 0..119 have user records, 120.. do not
constexpr std::size_t kNamesWithRecord = 120;

std::string AliasFor(const std::string& name) {
  return "The " + name;
}

void AppendDigits(std::string& out, std::string_view templ, Random& random) {
  for (char c : templ) out.push_back(c == '#' ? static_cast<char>('0' + random.Below(10)) : c);
}

void AppendClock(std::string& out, Random& random) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "  %02zu:%02zu:%02zu ", random.Below(24), random.Below(60),
                random.Below(60));
  out += clock;
}

// One log's shape: where its last log-on and last activity lines sit,
// counted in bytes from the end of the text.
struct LogShape {
  std::uint64_t nameFromEnd;
  std::uint64_t activityFromEnd;
  bool crlf;
  bool ctrlZTrailer;       // junk with patterns after a Ctrl-Z, to be ignored
  std::uint64_t hugeLine;  // a line of this many bytes without a line feed, in the quiet tail
  std::size_t finalName;
  std::size_t finalPattern;
};

std::vector<LogShape> ShapesFor(std::uint64_t size) {
  const auto at = [size](double fraction) {
    return static_cast<std::uint64_t>(static_cast<double>(size) * fraction);
  };
  return {
      // recent caller, recent activity
      {200, 100, false, false, 0, 3, 7},
      {5000, 50000, true, false, 0, 17, 42},
      {at(0.01), at(0.001), false, true, 0, 25, 99},
      {at(0.30), at(0.02), true, false, 0, 33, 0},
      {at(0.05), at(0.60), false, false, 0, 121, 55},  // no user record
      // the last pattern in the first tenth: most of the log is read
      {at(0.005), at(0.92), true, false, 0, 70, 63},
      {at(0.95), at(0.95), false, false, 0, 119, 88},
      {at(0.20), at(0.10), true, false, std::max<std::uint64_t>(size / 40, 64 << 10), 8, 12},
  };
}

// The activity a scan from the start gives for one line (pieces of 99
// characters, the last matching entry in table order per piece, the last
// piece with a match winning).
std::optional<std::size_t> NaiveLastMatch(std::string_view line,
                                          const std::vector<PatternEntry>& patterns) {
  std::optional<std::size_t> found;
  for (std::size_t start = 0; start < line.size(); start += kPieceLength) {
    const std::string_view piece = line.substr(start, kPieceLength);
    if (piece.find(" logged") != std::string_view::npos) continue;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      if (piece.find(patterns[i].pattern) != std::string_view::npos) found = i;
    }
  }
  return found;
}

struct LogSet {
  std::string dir;  // holds node1 .. node8
  std::uint64_t bytes = 0;
  std::vector<std::string> logs;
  std::vector<std::string> expectedRows;
};

class Board {
 public:
  static Board& Get() {
    static Board board;
    return board;
  }
  const std::string& MainDir() const { return root_; }
  const std::string& PatternsFile() const { return patternsFile_; }
  const door::ActivityTable& Table() const { return table_; }
  const LogSet& Set(int which) const { return sets_[which]; }
  std::uint64_t LargeSize() const { return largeSize_; }

  ~Board() {
    if (ownRoot_) {
      ::nftw(
          root_.c_str(),
          [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
          FTW_DEPTH | FTW_PHYS);
    }
  }

 private:
  Board() : patterns_(MakePatterns()), table_(TableOf(patterns_)) {
    CheckVocabulary();
    const char* parent = std::getenv("LKP_BENCH_DIR");
    std::string templ = std::string(parent && *parent ? parent : "/tmp") + "/lkp-rows-XXXXXX";
    if (!::mkdtemp(templ.data())) Fail("cannot make a temporary directory");
    root_ = templ;
    ownRoot_ = true;
    if (const char* mb = std::getenv("LKP_BENCH_LARGE_MB"); mb && std::atoi(mb) > 0) {
      largeSize_ = static_cast<std::uint64_t>(std::atoi(mb)) << 20;
    }
    std::fprintf(stderr, "node_rows_bench: making the board in %s ...\n", root_.c_str());
    WriteUserFile();
    WritePatternsFile();
    sets_[0] = MakeSet("small", 1 << 20, 1);
    sets_[1] = MakeSet("large", largeSize_, 2);
    std::fprintf(stderr, "node_rows_bench: board ready\n");
  }

  // The generator relies on noise never matching a pattern or " logged".
  void CheckVocabulary() const {
    for (const char* noise : kNoise) {
      for (const char* tail : kActivityTails) {
        std::string line = noise;
        line += " ; ";
        line += tail;
        for (const auto& p : patterns_) {
          if (std::string_view(noise).find(p.pattern) != std::string_view::npos)
            Fail("noise line matches " + p.pattern);
        }
        if (line.find(" logged") != std::string::npos) Fail("noise line holds \" logged\"");
      }
    }
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
      for (std::size_t j = 0; j < patterns_.size(); ++j) {
        if (i != j && patterns_[j].pattern.find(patterns_[i].pattern) != std::string::npos)
          Fail("pattern inside another: " + patterns_[i].pattern);
      }
    }
  }

  void WriteUserFile() {
    MakeDirs(root_ + "/MWORK");
    BlockWriter out(root_ + "/MWORK/USERS.DAT");
    // The callers of the logs have their records at the end of the file, so
    // every lookup reads nearly all of it.
    const std::size_t firstPool = kUserRecords - kNamesWithRecord;
    for (std::size_t n = 0; n < kUserRecords; ++n) {
      std::string record(kRecord, '\0');
      std::string name;
      std::string alias;
      if (n >= firstPool) {
        name = Names(n - firstPool);
        alias = AliasFor(name);
      } else {
        char text[32];
        std::snprintf(text, sizeof text, "USER %06zu", n);
        name = text;
        if (n % 3 != 0) alias = std::string("Handle ") + text;
      }
      std::memcpy(record.data(), name.data(), name.size());
      std::memcpy(record.data() + kAliasAt, alias.data(), alias.size());
      // Fields the lookup does not read, as a real record has them.
      record[60] = static_cast<char>(n & 0xFF);
      out.Buffer() += record;
      out.MaybeFlush();
    }
  }

  void WritePatternsFile() {
    patternsFile_ = root_ + "/patterns.txt";
    std::ofstream out(patternsFile_, std::ios::binary);
    for (const auto& p : patterns_) out << p.pattern << '\n';
    if (!out) Fail("cannot write the patterns file");
  }

  std::string ExpectedRow(const LogShape& shape, const std::string& finalActivityLine) const {
    std::string shown = Names(shape.finalName);
    if (shape.finalName < kNamesWithRecord) shown = AliasFor(shown);
    shown.resize(22, ' ');
    const auto match = NaiveLastMatch(finalActivityLine, patterns_);
    if (!match) Fail("final activity line matches nothing");
    return shown + patterns_[*match].activity;
  }

  LogSet MakeSet(const std::string& label, std::uint64_t size, std::uint64_t seed) {
    LogSet set;
    set.dir = root_ + "/" + label;
    const auto shapes = ShapesFor(size);
    for (int node = 1; node <= kNodes; ++node) {
      const LogShape& shape = shapes[node - 1];
      const std::string dir = set.dir + "/node" + std::to_string(node) + "/NWORK";
      MakeDirs(dir);
      const std::string path = dir + "/CALLERS.LOG";
      const std::string finalActivity = WriteLog(path, size, shape, seed * 100 + node);
      set.logs.push_back(path);
      set.expectedRows.push_back(ExpectedRow(shape, finalActivity));
      struct stat st;
      if (::stat(path.c_str(), &st) != 0) Fail("log vanished");
      set.bytes += static_cast<std::uint64_t>(st.st_size);
    }
    return set;
  }

  // Writes one log; returns its last activity line (without line end).
  std::string WriteLog(const std::string& path, std::uint64_t size, const LogShape& shape,
                       std::uint64_t seed) const {
    Random random(seed);
    BlockWriter out(path);
    std::string& buf = out.Buffer();
    const std::string eol = shape.crlf ? "\r\n" : "\n";
    const std::uint64_t nameAt = size - std::min(size, shape.nameFromEnd);
    const std::uint64_t activityAt = size - std::min(size, shape.activityFromEnd);
    const std::uint64_t hugeAt = size - size / 200;  // well after both final lines
    bool nameDone = false, activityDone = false, hugeDone = shape.hugeLine == 0;
    std::string finalActivity;
    std::string line;

    const auto logOn = [&](std::size_t who) {
      line = Names(who);
      line += " logged on at ";
      AppendDigits(line, "##:## at 33600 bps, node #, call ######", random);
    };
    const auto activity = [&](std::size_t which) {
      line.clear();
      AppendClock(line, random);
      line += patterns_[which].pattern;
      AppendDigits(line, kActivityTails[random.Below(kActivityTails.size())], random);
    };
    const auto noise = [&] {
      line.clear();
      AppendClock(line, random);
      AppendDigits(line, kNoise[random.Below(kNoise.size())], random);
      // Now and then a long line: several entries run together.
      if (random.Percent(2)) {
        const std::size_t more = 2 + random.Below(12);
        for (std::size_t i = 0; i < more; ++i) {
          line += " ; ";
          AppendDigits(line, kNoise[random.Below(kNoise.size())], random);
        }
      }
    };

    while (out.Written() < size) {
      const std::uint64_t at = out.Written();
      if (!nameDone && at >= nameAt) {
        logOn(shape.finalName);
        nameDone = true;
      } else if (!activityDone && at >= activityAt) {
        activity(shape.finalPattern);
        finalActivity = line;
        activityDone = true;
      } else if (!hugeDone && at >= hugeAt && nameDone && activityDone) {
        // A burst of line noise without a line feed.
        line.clear();
        while (line.size() < shape.hugeLine) AppendDigits(line, "Zm#d#m ~{}#+CONNECT ", random);
        hugeDone = true;
      } else if (!nameDone && random.PerMille(25)) {
        logOn(random.Below(kNamePool));
      } else if (!activityDone && random.Percent(12)) {
        activity(random.Below(patterns_.size()));
      } else {
        noise();
      }
      buf += line;
      buf += eol;
      out.MaybeFlush();
    }
    if (!nameDone || !activityDone) Fail("log too small for its shape");
    if (shape.ctrlZTrailer) {
      buf += '\x1A';
      for (int i = 0; i < 50; ++i) {
        logOn(i);
        buf += line + eol;
        activity(static_cast<std::size_t>(i));
        buf += line + eol;
      }
    }
    return finalActivity;
  }

  std::vector<PatternEntry> patterns_;
  door::ActivityTable table_;
  std::string root_;
  bool ownRoot_ = false;
  std::string patternsFile_;
  std::uint64_t largeSize_ = 64ull << 20;
  std::array<LogSet, 2> sets_;
};

// ------------------------------------------------------------ measuring

std::vector<std::string> BuildRows(const LogSet& set, const door::ActivityMatcher& matcher,
                                   const std::string& mainDir) {
  std::vector<std::string> rows;
  for (int node = 1; node <= kNodes; ++node) {
    rows.push_back(
        door::BuildNodeStatus(set.dir + "/node" + std::to_string(node), matcher, mainDir));
  }
  return rows;
}

struct ChildResult {
  int status = -1;
  std::string output;
};

// Starts a program, collects its output from a pipe and waits for it.
ChildResult Run(const std::vector<std::string>& args, char** env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("cannot start " + args[0] + ": " + std::strerror(spawned));
  ::close(fds[1]);
  ChildResult result;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  while (::waitpid(pid, &result.status, 0) != pid) {
    if (errno != EINTR) Fail("waitpid");
  }
  return result;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) Fail("cannot find this program");
  return std::string(path, static_cast<std::size_t>(n));
}

void BM_NodeRows(benchmark::State& state) {
  const Board& board = Board::Get();
  const LogSet& set = board.Set(static_cast<int>(state.range(0)));
  const door::ActivityMatcher matcher(board.Table());
  for (auto _ : state) {
    auto rows = BuildRows(set, matcher, board.MainDir());
    benchmark::DoNotOptimize(rows.data());
    if (rows != set.expectedRows) {
      for (int i = 0; i < kNodes; ++i) {
        if (rows[i] != set.expectedRows[i]) {
          std::fprintf(stderr, "node %d: row \"%s\", expected \"%s\"\n", i + 1, rows[i].c_str(),
                       set.expectedRows[i].c_str());
        }
      }
      state.SkipWithError("a row differs from what the log says");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
  state.counters["log_MB_per_node"] = static_cast<double>(set.bytes) / kNodes / (1 << 20);
}

// Environment for grep: as inherited, or with LC_ALL=C.
std::vector<std::string> GrepEnvironment(bool cLocale) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (cLocale && std::strncmp(*e, "LC_ALL=", 7) == 0) continue;
    env.emplace_back(*e);
  }
  if (cLocale) env.emplace_back("LC_ALL=C");
  return env;
}

void BM_Grep(benchmark::State& state) {
  const Board& board = Board::Get();
  const LogSet& set = board.Set(static_cast<int>(state.range(0)));
  const bool cLocale = state.range(1) != 0;
  std::vector<std::string> args = {"/usr/bin/grep", "-c", "-F", "-f", board.PatternsFile()};
  args.insert(args.end(), set.logs.begin(), set.logs.end());
  auto envText = GrepEnvironment(cLocale);
  std::vector<char*> env;
  for (auto& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  std::string counts;
  for (auto _ : state) {
    // Output to a pipe that is read: with its output on /dev/null grep
    // stops at the first match.
    const ChildResult r = Run(args, env.data());
    // Status 0: lines were selected, as every log has matching lines; one
    // count per file.
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0 ||
        std::count(r.output.begin(), r.output.end(), '\n') != kNodes) {
      state.SkipWithError("grep failed");
      break;
    }
    counts = r.output;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
  long matched = 0;
  for (std::size_t at = 0; (at = counts.find(':', at)) != std::string::npos; ++at) {
    matched += std::atol(counts.c_str() + at + 1);
  }
  state.counters["lines_matched"] = static_cast<double>(matched);
}

// This process's peak resident size in KB (VmHWM: the peak of this
// program image only, not of whoever started it).
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Peak memory of building the rows once, in a process of its own (this
// program started again), so that what the benchmark process holds does not
// count. The child reports its peak before and after building the rows.
// grep's peak comes from /usr/bin/time when it is installed (ru_maxrss of a
// child started from here would include this process's own peak).
void BM_PeakMemory(benchmark::State& state) {
  const Board& board = Board::Get();
  const LogSet& set = board.Set(static_cast<int>(state.range(0)));
  const std::string self = SelfPath();
  long before = 0, after = 0, grepPeak = -1;
  for (auto _ : state) {
    const ChildResult r =
        Run({self, "--peak-rss", set.dir, board.MainDir(), board.PatternsFile()}, environ);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      state.SkipWithError("peak-memory child failed");
      return;
    }
    // Output: the peak before, the eight rows, the peak after.
    std::string expected;
    for (const auto& row : set.expectedRows) expected += row + "\n";
    const std::size_t firstEnd = r.output.find('\n');
    const std::size_t lastStart = r.output.rfind('\n', r.output.size() - 2);
    if (firstEnd == std::string::npos || lastStart == std::string::npos ||
        r.output.substr(firstEnd + 1, lastStart - firstEnd) != expected) {
      state.SkipWithError("peak-memory child built other rows");
      return;
    }
    before = std::atol(r.output.c_str());
    after = std::atol(r.output.c_str() + lastStart + 1);

    if (::access("/usr/bin/time", X_OK) == 0) {
      const std::string report = board.MainDir() + "/grep-peak.txt";
      std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", report,
                                       "/usr/bin/grep", "-c", "-F", "-f", board.PatternsFile()};
      args.insert(args.end(), set.logs.begin(), set.logs.end());
      const ChildResult g = Run(args, environ);
      std::ifstream in(report);
      if (WIFEXITED(g.status) && WEXITSTATUS(g.status) == 0 && (in >> grepPeak)) {
      } else {
        grepPeak = -1;
      }
    }
  }
  state.counters["rows_peak_KB"] = static_cast<double>(after);
  state.counters["before_rows_KB"] = static_cast<double>(before);
  state.counters["rows_extra_KB"] = static_cast<double>(after - before);
  state.counters["grep_peak_KB"] = static_cast<double>(grepPeak);
}

// The child of BM_PeakMemory: --peak-rss <set dir> <main dir> <patterns>.
// Prints its peak, the rows, and its peak again.
int PeakRssChild(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string setDir = argv[2];
  const std::string mainDir = argv[3];
  door::ActivityTable table;
  std::ifstream patterns(argv[4]);
  for (std::string line; std::getline(patterns, line) && table.count < table.entries.size();) {
    table.entries[table.count].pattern = line;
    table.entries[table.count].activity = "In " + line;
    ++table.count;
  }
  const door::ActivityMatcher matcher(table);
  LogSet set;
  set.dir = setDir;
  std::string text = std::to_string(PeakRssKb()) + "\n";
  for (const auto& row : BuildRows(set, matcher, mainDir)) text += row + "\n";
  text += std::to_string(PeakRssKb()) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--peak-rss") return PeakRssChild(argc, argv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Made before the first measurement, not inside one.
  const Board& board = Board::Get();
  // Rows and grep for each set next to each other, so one run compares them.
  for (int set : {0, 1}) {
    const std::string label = set == 0 ? "1MB" : std::to_string(board.LargeSize() >> 20) + "MB";
    benchmark::RegisterBenchmark((std::string("NodeRows/") + label).c_str(), BM_NodeRows)
        ->Arg(set)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("GrepCF/") + label + "/locale_C").c_str(), BM_Grep)
        ->Args({set, 1})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("GrepCF/") + label + "/locale_env").c_str(), BM_Grep)
        ->Args({set, 0})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("PeakMemory/") + label).c_str(), BM_PeakMemory)
        ->Arg(set)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
