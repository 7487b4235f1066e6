// The node rows of a board with a long history, side by side in one run
// with ripgrep (`rg -c -F -f`, the 100 patterns and " logged", output to a
// pipe) over the same eight callers logs, and with the floor: read() and
// memchr over the same bytes, on one thread and on eight.
//
// Sets: four shapes (the last lines tell; mixed, from the last lines to the
// first tenth; the last match at 1% of each log; nothing matches) at 1, 64
// and 256 MB per log. Each set is written to a temporary directory, timed
// (median of --reps runs, the contenders taking turns, page cache warm),
// measured for peak memory, and removed before the next. Then the user-file
// lookup of eight names, at 100,000 and 1,000,000 records: one pass for all
// of them, one pass per name, and the read floor.
//
// "lkp" is the real door (build/lkp beside this program's build folder, or
// --lkp PATH; `make bench` builds it first) in a local session on a board
// made for the run, from its start until its prompt is on the pipe, every
// row of its screen checked; its peak memory comes from /usr/bin/time. In
// the first table it runs without its remembered state (LKP_NO_STATE=1),
// scanning every log whole. "rows" is the same work in this process:
// compile the search, scan the eight logs (a thread each), look the names up.
//
// Then, for the mixed shape at each size, the remembered state: the door
// without it, at its first start (no record yet), with the logs unchanged
// since the last start, and with 1 KB appended to each log since; beside
// ripgrep with 10, 100 and 1,000 patterns and both read floors; each warm
// (the logs resident in the page cache, as mincore tells) and cold (evicted
// with posix_fadvise DONTNEED before each run, and checked with mincore).
//
//   lkp_node_rows_bench [--reps N] [--cold-reps N] [--sizes 1,64,256]
//                       [--records 100000,1000000] [--dir PARENT] [--lkp PATH]

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bbsdata/user_file.h"
#include "bench_board.h"
#include "door/activity_matcher.h"
#include "door/node_rows.h"

extern char** environ;

namespace {

using bench::Fail;
using bench::kNodes;
using bench::LogSet;
using bench::Shape;

constexpr std::size_t kReadBuffer = 256 << 10;

// The run's temporary directory, removed however the run ends.
std::string& WorkDir() {
  static std::string dir;
  return dir;
}

void RemoveWorkDir() {
  if (!WorkDir().empty()) bench::RemoveTree(WorkDir());
}

// Interrupted: gigabytes of logs must not stay behind (best effort, in a
// signal handler).
void OnSignal(int) {
  RemoveWorkDir();
  ::_exit(130);
}

// ------------------------------------------------------------ processes

struct ChildResult {
  int status = -1;
  std::string output;
};

// Starts a program (looked up in PATH), collects its output from a pipe and
// waits for it.
ChildResult Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("cannot start " + args[0] + ": " + std::strerror(spawned));
  ::close(fds[1]);
  ChildResult result;
  char chunk[65536];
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

// Starts the door in `dir` with pipes for its input and output, waits for
// its prompt, then answers it with Enter and waits for the end. Returns the
// time to the prompt in ms and everything the door wrote.
double RunDoorToPrompt(const std::vector<std::string>& args, const std::string& dir,
                       std::string& screen, bool withState) {
  // The door's environment: this one's, with the state turned off or not.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).starts_with("LKP_NO_STATE=")) continue;
    envText.emplace_back(*e);
  }
  if (!withState) envText.emplace_back("LKP_NO_STATE=1");
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  int in[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("cannot start " + args[0] + ": " + std::strerror(spawned));
  ::close(out[1]);
  ::close(in[0]);
  screen.clear();
  constexpr std::string_view kPrompt = "Enter node # to page";
  double toPrompt = -1;
  char chunk[65536];
  ssize_t n;
  while ((n = ::read(out[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n <= 0) continue;
    screen.append(chunk, static_cast<std::size_t>(n));
    if (toPrompt < 0 && screen.find(kPrompt) != std::string::npos) {
      toPrompt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
      if (::write(in[1], "\r", 1) != 1) Fail("cannot answer the door's prompt");
    }
  }
  ::close(out[0]);
  ::close(in[1]);
  int status;
  while (::waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) Fail("waitpid");
  }
  if (toPrompt < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s\n", screen.c_str());
    Fail("the door did not reach its prompt and end well");
  }
  return toPrompt;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) Fail("cannot find this program");
  return std::string(path, static_cast<std::size_t>(n));
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string last;
  for (std::string line; std::getline(in, line);) last = line;
  return last;
}

// ------------------------------------------------------------ the board

// The door's board for the run: its control files and configuration in
// `dir`, its BBS directory's SYSDAT2.DAT naming `root` as the main
// directory, which holds SYSDAT1.DAT (eight nodes) and MWORK/USERS.DAT
// (100,000 records).
struct Board {
  std::string root;
  std::string dir;
  std::string lkp;
  std::string rgPatterns;
  door::ActivityTable table;
  std::string rgPatterns10;
  std::string rgPatterns1000;
  // Where the door keeps its state: beside its configuration.
  std::string StateDir() const { return dir + "/.lkpstate"; }
};

void WriteText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) Fail("cannot write " + path);
}

Board MakeBoard(const std::string& root, const std::string& lkp) {
  Board board{root,
              root + "/board",
              lkp,
              root + "/rg-patterns.txt",
              {},
              root + "/rg-patterns-10.txt",
              root + "/rg-patterns-1000.txt"};
  const std::string tableFile = root + "/table.txt";
  bench::WritePatternFiles(board.rgPatterns, tableFile);
  // 10 patterns: the first nine and " logged"; 1,000: the hundred, " logged"
  // and 899 of the same form that no log holds.
  std::string ten, thousand;
  for (std::size_t i = 0; i < bench::Patterns().size(); ++i) {
    if (i < 9) ten += bench::Patterns()[i].pattern + "\n";
    thousand += bench::Patterns()[i].pattern + "\n";
  }
  for (int i = 0; i < 899; ++i) thousand += "Quoxed zyr" + std::to_string(i) + "\n";
  WriteText(board.rgPatterns10, ten + " logged\n");
  WriteText(board.rgPatterns1000, thousand + " logged\n");
  std::ifstream in(tableFile);
  std::string actions;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    board.table.entries[board.table.count].pattern = line.substr(0, tab);
    board.table.entries[board.table.count].activity = line.substr(tab + 1);
    ++board.table.count;
    actions += line.substr(0, tab) + "%" + line.substr(tab + 1) + "\n";
  }
  bench::MakeDirs(board.dir + "/BBS");
  WriteText(board.dir + "/LKACTION.CFG", actions);
  WriteText(board.dir + "/LKP.CFG",
            "LocalMode\nBBSDir BBS\nSystemName The Bench Board\nSysopName Sam Sysop\nNode 1\n");
  std::string mainDir = root + "/";
  if (mainDir.size() >= 81) Fail("the temporary directory's path is too long for SYSDAT2.DAT");
  mainDir.resize(81, '\0');
  WriteText(board.dir + "/BBS/SYSDAT2.DAT", mainDir);
  std::string system(256, '\0');
  system[95] = static_cast<char>(kNodes);  // the node count, a 16-bit word
  WriteText(root + "/SYSDAT1.DAT", system);
  bench::WriteUserFile(root, 100000);
  return board;
}

void PointBoardAt(const Board& board, const LogSet& set) {
  std::string nodes;
  for (const auto& dir : set.nodeDirs) {
    if (dir.size() > 98) Fail("a node directory's path is too long for LKNODES.CFG");
    nodes += dir + "\n";
  }
  WriteText(board.dir + "/LKNODES.CFG", nodes);
}

// ------------------------------------------------------------ contenders

// The door to its prompt; checks that every row is on the screen.
double LkpToPrompt(const Board& board, const LogSet& set, bool withState = false) {
  std::string screen;
  const double ms = RunDoorToPrompt({board.lkp, "LKP.CFG"}, board.dir, screen, withState);
  for (int node = 0; node < kNodes; ++node) {
    const std::string row = "\x1b[" + std::to_string(node + 9) + ";21H";
    const std::size_t at = screen.find(row);
    if (at == std::string::npos || screen.find(set.expectedRows[node], at) == std::string::npos) {
      std::fprintf(stderr, "node %d: expected \"%s\" on the screen:\n%s\n", node + 1,
                   set.expectedRows[node].c_str(), screen.c_str());
      Fail("the door's screen lacks a row");
    }
  }
  return ms;
}

// The same work in this process.
std::vector<std::string> Rows(const Board& board, const LogSet& set) {
  const door::ActivityMatcher matcher(board.table);  // compiled once per run of the door
  const std::vector<std::string_view> dirs(set.nodeDirs.begin(), set.nodeDirs.end());
  return door::BuildNodeRows(dirs, matcher, board.root);
}

// read() and memchr over one file: the least any scan of it costs.
std::uint64_t ReadAndMemchr(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path);
  std::vector<char> buffer(kReadBuffer);
  std::uint64_t found = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
    const char* at = buffer.data();
    const char* end = at + n;
    while (const void* hit = std::memchr(at, 0x1A, static_cast<std::size_t>(end - at))) {
      ++found;
      at = static_cast<const char*>(hit) + 1;
    }
  }
  ::close(fd);
  return found;
}

void FloorOneThread(const LogSet& set) {
  for (const auto& log : set.logs) ReadAndMemchr(log);
}

void FloorThreads(const LogSet& set) {
  std::vector<std::thread> threads;
  for (const auto& log : set.logs) threads.emplace_back([&log] { ReadAndMemchr(log); });
  for (auto& t : threads) t.join();
}

// ------------------------------------------------------------ page cache

// The share of the logs' pages resident in the page cache, from mincore.
double Resident(const LogSet& set) {
  const long page = ::sysconf(_SC_PAGESIZE);
  std::uint64_t pages = 0, resident = 0;
  for (const auto& log : set.logs) {
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + log);
    struct stat st;
    if (::fstat(fd, &st) != 0) Fail("cannot look at " + log);
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > 0) {
      void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
      if (map == MAP_FAILED) Fail("cannot map " + log);
      std::vector<unsigned char> in((size + static_cast<std::size_t>(page) - 1) /
                                    static_cast<std::size_t>(page));
      if (::mincore(map, size, in.data()) != 0) Fail("mincore");
      for (const unsigned char v : in) resident += v & 1;
      pages += in.size();
      ::munmap(map, size);
    }
    ::close(fd);
  }
  return pages ? static_cast<double>(resident) / static_cast<double>(pages) : 0;
}

// Drops the logs from the page cache (written back first, as dirty pages
// stay); returns the share still resident.
double Evict(const LogSet& set) {
  for (const auto& log : set.logs) {
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + log);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  return Resident(set);
}

// 1 KB of lines that neither log a caller on nor match a pattern, so the
// rows stay as they were.
void AppendKb(const LogSet& set) {
  std::string kb;
  while (kb.size() < 1024) kb += "Idle at the main prompt, no keys pressed yet\r\n";
  kb.resize(1024 - 2);
  kb += "\r\n";
  for (const auto& log : set.logs) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << kb;
    if (!out) Fail("cannot append to " + log);
  }
}

std::vector<std::string> RgArgs(const std::string& rgPatterns, const LogSet& set) {
  std::vector<std::string> args = {"rg", "-c", "-F", "-f", rgPatterns};
  args.insert(args.end(), set.logs.begin(), set.logs.end());
  return args;
}

void RunRg(const std::vector<std::string>& args) {
  const ChildResult r = Run(args);
  // 0: lines matched, 1: none did.
  if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) > 1) Fail("rg failed");
}

// ------------------------------------------------------------ timing

double TimeMs(const auto& what) {
  const auto start = std::chrono::steady_clock::now();
  what();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct SetResult {
  Shape shape;
  std::uint64_t mbPerLog;
  double lkp, rows, rg, floor1, floor8;
  long lkpPeakKb = -1, rgPeakKb = -1;
};

// Peak memory of the door and of ripgrep, from /usr/bin/time (a small
// process that waits for them).
void MeasurePeaks(SetResult& result, const Board& board, const std::vector<std::string>& rgArgs) {
  if (::access("/usr/bin/time", X_OK) != 0) return;
  const std::string report = board.root + "/peak.txt";
  std::vector<std::string> timed = {"/usr/bin/time", "-f",      "%M",     "-o",
                                    report,          board.lkp, "LKP.CFG"};
  std::string screen;
  RunDoorToPrompt(timed, board.dir, screen, false);
  // The figure is the last line: a note on the exit status may come first.
  result.lkpPeakKb = std::atol(LastLine(report).c_str());
  timed = {"/usr/bin/time", "-f", "%M", "-o", report};
  timed.insert(timed.end(), rgArgs.begin(), rgArgs.end());
  Run(timed);
  result.rgPeakKb = std::atol(LastLine(report).c_str());
}

// ------------------------------------------------------------ remembered state

enum StateContender {
  kFirstStart,    // no record yet: a scan of each log from its start
  kUnchanged,     // records of the last start, nothing appended since
  kAppended,      // 1 KB appended to each log since the last start
  kWithoutState,  // LKP_NO_STATE=1: today's scan of every log whole
  kRg10,
  kRg100,
  kRg1000,
  kFloor1,
  kFloor8,
  kStateContenders
};

constexpr const char* kStateNames[kStateContenders] = {
    "lkp first start", "lkp unchanged", "lkp 1 KB appended", "lkp without state", "rg 10",
    "rg 100",          "rg 1000",       "read 1 thread",     "read 8 threads"};

struct StateResult {
  std::uint64_t mbPerLog = 0;
  double residentWarm = 0;  // share of the logs' pages resident before the warm runs
  double residentCold = 0;  // the most still resident after an eviction
  double warm[kStateContenders] = {};
  double cold[kStateContenders] = {};
};

StateResult MeasureState(const LogSet& set, std::uint64_t mb, int reps, int coldReps,
                         const Board& board) {
  StateResult result;
  result.mbPerLog = mb;
  const std::vector<std::string> rg[] = {RgArgs(board.rgPatterns10, set),
                                         RgArgs(board.rgPatterns, set),
                                         RgArgs(board.rgPatterns1000, set)};
  for (const bool cold : {false, true}) {
    std::vector<double> times[kStateContenders];
    if (!cold) {
      FloorOneThread(set);
      result.residentWarm = Resident(set);
    }
    for (int rep = 0; rep < (cold ? coldReps : reps); ++rep) {
      const auto timed = [&](int who, const auto& what) {
        if (cold) result.residentCold = std::max(result.residentCold, Evict(set));
        times[who].push_back(TimeMs(what));
      };
      // The door's starts in the order their state needs; the others take
      // turns after them, starting with another one each time.
      bench::RemoveTree(board.StateDir());
      timed(kFirstStart, [&] { LkpToPrompt(board, set, true); });
      timed(kUnchanged, [&] { LkpToPrompt(board, set, true); });
      AppendKb(set);
      timed(kAppended, [&] { LkpToPrompt(board, set, true); });
      constexpr int kOthers = kStateContenders - kWithoutState;
      for (int turn = 0; turn < kOthers; ++turn) {
        const int who = kWithoutState + (turn + rep) % kOthers;
        timed(who, [&] {
          switch (who) {
            case kWithoutState:
              LkpToPrompt(board, set, false);
              break;
            case kRg10:
            case kRg100:
            case kRg1000:
              RunRg(rg[who - kRg10]);
              break;
            case kFloor1:
              FloorOneThread(set);
              break;
            default:
              FloorThreads(set);
              break;
          }
        });
      }
    }
    for (int who = 0; who < kStateContenders; ++who) {
      (cold ? result.cold : result.warm)[who] = Median(times[who]);
    }
  }
  bench::RemoveTree(board.StateDir());
  return result;
}

std::string Fixed(double value, int decimals = 1);

void PrintStateTable(const std::vector<StateResult>& results, int reps, int coldReps) {
  std::printf(
      "\nRemembered state, mixed shape: medians of %d warm and %d cold runs (cold: the logs "
      "evicted before each run; the user file and the door's own files stay cached).\n",
      reps, coldReps);
  std::printf("\n| 8 logs of | cache | logs resident |");
  for (const char* name : kStateNames) std::printf(" %s ms |", name);
  std::printf(" unchanged / read 8 | appended / read 8 | first / without |\n|---|---|---|");
  for (int i = 0; i < kStateContenders + 3; ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& r : results) {
    for (const bool cold : {false, true}) {
      const double* t = cold ? r.cold : r.warm;
      std::printf("| %llu MB | %s | %s |", static_cast<unsigned long long>(r.mbPerLog),
                  cold ? "cold" : "warm",
                  (Fixed(100 * (cold ? r.residentCold : r.residentWarm), 0) + "%" +
                   (cold ? " at most, after eviction" : " before"))
                      .c_str());
      for (int i = 0; i < kStateContenders; ++i) std::printf(" %s |", Fixed(t[i]).c_str());
      std::printf(" %s | %s | %s |\n", Fixed(t[kUnchanged] / t[kFloor8], 3).c_str(),
                  Fixed(t[kAppended] / t[kFloor8], 3).c_str(),
                  Fixed(t[kFirstStart] / t[kWithoutState], 2).c_str());
    }
  }
  // The targets: at 256 MB a log, unchanged and appended at most 0.5x the
  // warm 8-thread read floor, and at most 0.1x it cold; the first start
  // within 10% of the door without state.
  std::printf("\n");
  for (const auto& r : results) {
    if (r.mbPerLog < 256) continue;
    const auto check = [&](const char* what, double ratio, double most) {
      std::printf("target at %llu MB: %s <= %s: %s %s\n",
                  static_cast<unsigned long long>(r.mbPerLog), what, Fixed(most, 2).c_str(),
                  Fixed(ratio, 3).c_str(), ratio <= most ? "met" : "MISSED");
    };
    check("unchanged warm / warm read 8", r.warm[kUnchanged] / r.warm[kFloor8], 0.5);
    check("appended warm / warm read 8", r.warm[kAppended] / r.warm[kFloor8], 0.5);
    check("unchanged cold / cold read 8", r.cold[kUnchanged] / r.cold[kFloor8], 0.1);
    check("appended cold / cold read 8", r.cold[kAppended] / r.cold[kFloor8], 0.1);
    check("first start / without state, warm", r.warm[kFirstStart] / r.warm[kWithoutState], 1.1);
    check("first start / without state, cold", r.cold[kFirstStart] / r.cold[kWithoutState], 1.1);
  }
}

SetResult MeasureSet(Shape shape, std::uint64_t mb, int reps, const Board& board, int coldReps = 0,
                     std::vector<StateResult>* states = nullptr) {
  const std::string dir = board.root + "/logs";
  std::fprintf(stderr, "  writing 8 x %llu MB, %s ...\n", static_cast<unsigned long long>(mb),
               bench::ShapeName(shape));
  const LogSet set = bench::MakeSet(dir, shape, mb << 20);
  PointBoardAt(board, set);
  const auto rgArgs = RgArgs(board.rgPatterns, set);

  // Warm the cache and check the rows.
  FloorOneThread(set);
  if (const auto rows = Rows(board, set); rows != set.expectedRows) {
    for (int i = 0; i < kNodes; ++i) {
      std::fprintf(stderr, "node %d: row \"%s\", expected \"%s\"\n", i + 1, rows[i].c_str(),
                   set.expectedRows[i].c_str());
    }
    Fail("a row differs from what the log says");
  }
  LkpToPrompt(board, set);
  RunRg(rgArgs);

  constexpr int kContenders = 5;
  std::vector<double> times[kContenders];
  for (int rep = 0; rep < reps; ++rep) {
    // The contenders take turns, starting with another one each time, so
    // that a busy moment on the machine does not fall on one of them only.
    for (int turn = 0; turn < kContenders; ++turn) {
      const int who = (turn + rep) % kContenders;
      times[who].push_back(TimeMs([&] {
        switch (who) {
          case 0:
            LkpToPrompt(board, set);
            break;
          case 1:
            if (Rows(board, set).size() != static_cast<std::size_t>(kNodes)) Fail("rows");
            break;
          case 2:
            RunRg(rgArgs);
            break;
          case 3:
            FloorOneThread(set);
            break;
          default:
            FloorThreads(set);
            break;
        }
      }));
    }
  }
  SetResult result{
      shape,           mb, Median(times[0]), Median(times[1]), Median(times[2]), Median(times[3]),
      Median(times[4])};
  MeasurePeaks(result, board, rgArgs);
  if (states) states->push_back(MeasureState(set, mb, reps, coldReps, board));
  bench::RemoveTree(dir);
  return result;
}

struct LookupResult {
  std::size_t records;
  double onePass, passEach, floor;
};

LookupResult MeasureLookup(std::size_t records, int reps, const std::string& root) {
  const std::string dir = root + "/users" + std::to_string(records);
  std::fprintf(stderr, "  writing a user file of %zu records ...\n", records);
  const std::vector<std::string> callers = bench::WriteUserFile(dir, records);
  const std::vector<std::string_view> names(callers.begin(), callers.end());
  const std::string file = dir + "/MWORK/USERS.DAT";
  ReadAndMemchr(file);
  for (const auto& alias : bbsdata::LookupAliases(dir, names)) {
    if (!alias || alias->rfind("The ", 0) != 0) Fail("a caller's alias was not found");
  }
  std::vector<double> one, each, floor;
  for (int rep = 0; rep < reps; ++rep) {
    one.push_back(TimeMs([&] { bbsdata::LookupAliases(dir, names); }));
    each.push_back(TimeMs([&] {
      for (const auto name : names) bbsdata::LookupAlias(dir, name);
    }));
    floor.push_back(TimeMs([&] { ReadAndMemchr(file); }));
  }
  bench::RemoveTree(dir);
  return {records, Median(one), Median(each), Median(floor)};
}

// ------------------------------------------------------------ report

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The targets a set has, each with whether it was met.
std::vector<std::string> Targets(const SetResult& r) {
  std::vector<std::string> out;
  const auto check = [&](const std::string& what, double ratio, double most) {
    out.push_back(what + " <= " + Fixed(most, 1) + ": " + Fixed(ratio, 2) +
                  (ratio <= most ? " met" : " MISSED"));
  };
  if (r.mbPerLog == 1) check("lkp/rg", r.lkp / r.rg, 1.2);
  const bool farBack = r.shape == Shape::kNothingMatches || r.shape == Shape::kLastMatchAt1;
  if (farBack && r.mbPerLog >= 64) {
    check("lkp/rg", r.lkp / r.rg, 0.5);
    check("lkp/floor8", r.lkp / r.floor8, 4);
  }
  if (r.shape == Shape::kLastLines && r.mbPerLog >= 64) {
    check("lkp/floor8", r.lkp / r.floor8, 2);
  }
  if (r.mbPerLog >= 256 && r.lkpPeakKb >= 0) {
    out.push_back("peak < 16384 KB: " + std::to_string(r.lkpPeakKb) +
                  (r.lkpPeakKb < 16384 ? " met" : " MISSED"));
  }
  return out;
}

void PrintSetTable(const std::vector<SetResult>& results) {
  std::printf(
      "\n| 8 logs of | shape | lkp to prompt ms | rows in process ms | rg -c -F -f ms "
      "| read+memchr 1 thread ms | 8 threads ms | lkp/rg | lkp/floor8 | lkp peak KB "
      "| rg peak KB | targets |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& r : results) {
    std::string targets;
    for (const auto& t : Targets(r)) targets += (targets.empty() ? "" : "; ") + t;
    std::printf("| %llu MB | %s | %s | %s | %s | %s | %s | %s | %s | %ld | %ld | %s |\n",
                static_cast<unsigned long long>(r.mbPerLog), bench::ShapeName(r.shape),
                Fixed(r.lkp).c_str(), Fixed(r.rows).c_str(), Fixed(r.rg).c_str(),
                Fixed(r.floor1).c_str(), Fixed(r.floor8).c_str(), Fixed(r.lkp / r.rg, 2).c_str(),
                Fixed(r.lkp / r.floor8, 2).c_str(), r.lkpPeakKb, r.rgPeakKb,
                targets.empty() ? "-" : targets.c_str());
  }
}

void PrintLookupTable(const std::vector<LookupResult>& results) {
  std::printf(
      "\n| user file | 8 names, one pass ms | one pass per name ms | read+memchr ms | "
      "one pass / floor |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const auto& r : results) {
    std::printf("| %zu records | %s | %s | %s | %s |\n", r.records, Fixed(r.onePass, 2).c_str(),
                Fixed(r.passEach, 2).c_str(), Fixed(r.floor, 2).c_str(),
                Fixed(r.onePass / r.floor, 2).c_str());
  }
}

std::vector<std::uint64_t> NumberList(const char* text) {
  std::vector<std::uint64_t> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) out.push_back(std::strtoull(item.c_str(), nullptr, 10));
  }
  return out;
}

void PrintMachine() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int usable = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
  std::printf("machine: %u hardware threads, %d usable by this process; load average %s\n",
              std::thread::hardware_concurrency(), usable, FirstLine("/proc/loadavg").c_str());
  const ChildResult rg = Run({"rg", "--version"});
  std::printf("ripgrep: %s\n", rg.output.substr(0, rg.output.find('\n')).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  int coldReps = 3;
  std::vector<std::uint64_t> sizes = {1, 64, 256};
  std::vector<std::uint64_t> records = {100000, 1000000};
  std::string parent = std::getenv("LKP_BENCH_DIR") ? std::getenv("LKP_BENCH_DIR") : "/tmp";
  // The door beside this program's build folder: <build>/tests/bench/.. /.. /lkp.
  std::string lkp = SelfPath();
  for (int up = 0; up < 3; ++up) lkp = lkp.substr(0, lkp.rfind('/'));
  lkp += "/lkp";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--reps") {
      reps = std::max(1, std::atoi(argv[i + 1]));
    } else if (flag == "--cold-reps") {
      coldReps = std::max(1, std::atoi(argv[i + 1]));
    } else if (flag == "--sizes") {
      sizes = NumberList(argv[i + 1]);
    } else if (flag == "--records") {
      records = NumberList(argv[i + 1]);
    } else if (flag == "--dir") {
      parent = argv[i + 1];
    } else if (flag == "--lkp") {
      lkp = argv[i + 1];
    } else {
      Fail("unknown option " + std::string(flag));
    }
  }
  if (::access(lkp.c_str(), X_OK) != 0) Fail("no door at " + lkp + " (--lkp PATH)");
  // The door runs in the board's directory.
  if (char* real = ::realpath(lkp.c_str(), nullptr)) {
    lkp = real;
    std::free(real);
  }

  // Room for the largest set and user file, and some to spare.
  std::uint64_t need = std::uint64_t{1} << 30;
  for (auto mb : sizes) {
    need = std::max<std::uint64_t>(need, (mb << 20) * kNodes * 11 / 10 + (std::uint64_t{1} << 30));
  }
  struct statvfs fs;
  if (::statvfs(parent.c_str(), &fs) != 0) Fail("cannot look at " + parent);
  const std::uint64_t room = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (room < need) {
    Fail(parent + " has " + std::to_string(room >> 20) + " MB free; the run needs about " +
         std::to_string(need >> 20) + " MB (--sizes, --dir or LKP_BENCH_DIR)");
  }

  std::string root = parent + "/lkp-bench-XXXXXX";
  if (!::mkdtemp(root.data())) Fail("cannot make a temporary directory in " + parent);
  WorkDir() = root;
  std::atexit(RemoveWorkDir);
  ::signal(SIGINT, OnSignal);
  ::signal(SIGTERM, OnSignal);
  std::fprintf(stderr, "node_rows_bench: working in %s\n", root.c_str());
  PrintMachine();
  std::printf("door: %s\n", lkp.c_str());

  const Board board = MakeBoard(root, lkp);
  std::vector<SetResult> sets;
  std::vector<StateResult> states;
  for (const auto mb : sizes) {
    for (const Shape shape :
         {Shape::kLastLines, Shape::kMixed, Shape::kLastMatchAt1, Shape::kNothingMatches}) {
      sets.push_back(
          MeasureSet(shape, mb, reps, board, coldReps, shape == Shape::kMixed ? &states : nullptr));
      const SetResult& r = sets.back();
      std::fprintf(stderr,
                   "  lkp %.1f ms, rows %.1f ms, rg %.1f ms, floor %.1f / %.1f ms, peak %ld KB\n",
                   r.lkp, r.rows, r.rg, r.floor1, r.floor8, r.lkpPeakKb);
    }
  }
  std::vector<LookupResult> lookups;
  for (const auto n : records) {
    lookups.push_back(MeasureLookup(static_cast<std::size_t>(n), reps, root));
  }

  std::printf(
      "\nMedians of %d runs, page cache warm; 100 patterns, 100,000-record user file; the door "
      "without its remembered state.\n",
      reps);
  PrintSetTable(sets);
  PrintStateTable(states, reps, coldReps);
  PrintLookupTable(lookups);
  std::printf("\nload average at the end: %s\n", FirstLine("/proc/loadavg").c_str());
  return 0;
}
