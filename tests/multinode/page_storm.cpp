// Paging between eight nodes at once: eight processes, one per node, share
// one MWORK directory. Each sends a few hundred pages to random other nodes
// and now and then shows the first page waiting for its own node. When all
// have finished, whatever still waits is drained. Every page sent must have
// been shown exactly once, on its target node, byte for byte, and the pages
// from one sender to one node in the order they were sent.
//
// Then: a page sent, or shown, while another node holds the page file locked
// waits for the lock and gets through; a lock held for longer than the wait
// drops the page instead of hanging, and leaves the file as it was.
//
// And readers killed at random while others page: the page file stays whole.
//
// Exit status 0 when everything holds; otherwise each fault is printed.

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/page_file.h"
#include "platform/share_file.h"

namespace {

constexpr int kNodes = 8;
constexpr int kPagesPerNode = 300;
const std::string kTrailer = "     ";  // the five spaces after every message

int failures = 0;

void Fault(const std::string& what) {
  ++failures;
  std::fprintf(stderr, "FAULT: %s\n", what.c_str());
}

// Bytes as they are, control bytes and non-ASCII shown as \xNN.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return "\"" + out + "\"";
}

std::string Sender(int node) {
  return "NODE" + std::to_string(node);
}
std::string Message(int node, int seq) {
  return "msg-" + std::to_string(node) + "-" + std::to_string(seq) + kTrailer;
}
std::string Shown(int node, int seq) {
  return Sender(node) + " says: " + Message(node, seq);
}

// Records are kept length-prefixed, so any byte a faulty read returns
// survives the trip through the file.
void Record(std::FILE* out, int node, const std::string& text) {
  std::fprintf(out, "%d %zu:", node, text.size());
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

std::vector<std::pair<int, std::string>> ReadRecords(const std::string& path) {
  std::vector<std::pair<int, std::string>> records;
  std::ifstream in(path, std::ios::binary);
  int node;
  std::size_t size;
  char colon;
  while (in >> node >> size >> colon) {
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    in.get();  // the line feed
    records.emplace_back(node, text);
  }
  return records;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TempDir {
  TempDir() {
    const char* parent = std::getenv("TMPDIR");
    std::string templ = std::string(parent && *parent ? parent : "/tmp") + "/lkp-pages-XXXXXX";
    if (!::mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path = templ;
  }
  ~TempDir() {
    ::nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  std::string path;
};

// The host path of a node's page file (the shared directory is native).
std::string HostPageFile(const std::string& dir, int node) {
  char name[32];
  std::snprintf(name, sizeof name, "/MWORK/PAGE.%03d", node);
  return dir + name;
}

// One node: sends its pages and shows its own now and then.
int RunNode(const std::string& dir, int node, int startFd, unsigned seed) {
  alarm(60);  // a hang is a fault too
  char go;
  if (::read(startFd, &go, 1) < 0) return 3;  // returns at EOF: all start together
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> other(1, kNodes - 1);
  std::uniform_int_distribution<int> dice(0, 2);
  std::FILE* sent = std::fopen((dir + "/sent." + std::to_string(node)).c_str(), "wb");
  std::FILE* shown = std::fopen((dir + "/shown." + std::to_string(node)).c_str(), "wb");
  std::FILE* dropped = std::fopen((dir + "/dropped." + std::to_string(node)).c_str(), "wb");
  if (!sent || !shown || !dropped) return 3;
  for (int seq = 0; seq < kPagesPerNode; ++seq) {
    int target = other(random);
    if (target >= node) ++target;
    if (door::WritePage(dir, target, Sender(node), Message(node, seq))) {
      Record(sent, target, Shown(node, seq));
    } else {
      Record(dropped, target, Shown(node, seq));
    }
    if (dice(random) == 0) {
      if (auto page = door::ShowPendingPage(dir, node)) Record(shown, node, *page);
    }
  }
  std::fclose(sent);
  std::fclose(shown);
  std::fclose(dropped);
  return 0;
}

void PageStorm(const std::string& dir) {
  const auto started = std::chrono::steady_clock::now();
  int start[2];
  if (::pipe(start) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  const unsigned baseSeed = static_cast<unsigned>(std::random_device{}());
  std::printf("page storm: %d nodes x %d pages, seed %u\n", kNodes, kPagesPerNode, baseSeed);
  std::fflush(stdout);
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(2);
    }
    if (pid == 0) {
      ::close(start[1]);
      std::_Exit(RunNode(dir, node, start[0], baseSeed + static_cast<unsigned>(node)));
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);  // go
  for (int i = 0; i < kNodes; ++i) {
    int status;
    if (::waitpid(children[i], &status, 0) != children[i] || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      Fault("node " + std::to_string(i + 1) + " did not finish cleanly (status " +
            std::to_string(status) + ")");
    }
  }
  const double stormSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // What waits now is drained, as the next run on each node would.
  std::vector<std::pair<int, std::string>> drained;
  for (int node = 1; node <= kNodes; ++node) {
    int taken = 0;
    while (auto page = door::ShowPendingPage(dir, node)) {
      drained.emplace_back(node, *page);
      if (++taken > kNodes * kPagesPerNode) {
        Fault("node " + std::to_string(node) + " never runs out of pages");
        break;
      }
    }
    struct stat st;
    const std::string file = HostPageFile(dir, node);
    if (::stat(file.c_str(), &st) == 0) {
      const std::string rest = ReadAll(file);
      if (rest.find_first_not_of('\r') != std::string::npos) {
        Fault("PAGE file of node " + std::to_string(node) +
              " still holds text after draining: " + Printable(rest.substr(0, 200)));
      }
    }
  }

  std::map<std::string, int> sentTo;  // shown text -> target node
  std::size_t dropped = 0;
  for (int node = 1; node <= kNodes; ++node) {
    for (const auto& [target, text] : ReadRecords(dir + "/sent." + std::to_string(node))) {
      sentTo[text] = target;
    }
    for (const auto& [target, text] : ReadRecords(dir + "/dropped." + std::to_string(node))) {
      ++dropped;
      Fault("page dropped by WritePage: " + Printable(text) + " to node " + std::to_string(target));
    }
  }
  if (sentTo.size() + dropped != static_cast<std::size_t>(kNodes * kPagesPerNode)) {
    Fault("senders recorded " + std::to_string(sentTo.size() + dropped) + " pages, expected " +
          std::to_string(kNodes * kPagesPerNode));
  }

  std::vector<std::pair<int, std::string>> seen;
  std::size_t shownDuringStorm = 0;
  for (int node = 1; node <= kNodes; ++node) {
    for (auto& record : ReadRecords(dir + "/shown." + std::to_string(node))) {
      seen.push_back(std::move(record));
      ++shownDuringStorm;
    }
  }
  // Shown records of each node come first, then its drained ones: per node,
  // the order pages were taken.
  std::map<int, std::vector<std::string>> byNode;
  for (const auto& [node, text] : seen) byNode[node].push_back(text);
  for (const auto& [node, text] : drained) byNode[node].push_back(text);

  std::set<std::string> shownOnce;
  std::map<std::pair<int, int>, int> lastSeq;  // (sender, target) -> last seq shown
  for (const auto& [node, texts] : byNode) {
    for (const auto& text : texts) {
      const auto it = sentTo.find(text);
      if (it == sentTo.end()) {
        Fault("node " + std::to_string(node) +
              " was shown a page nobody sent (mixed or cut): " + Printable(text));
        continue;
      }
      if (it->second != node) {
        Fault("page for node " + std::to_string(it->second) + " shown on node " +
              std::to_string(node) + ": " + Printable(text));
      }
      if (!shownOnce.insert(text).second) {
        Fault("page shown twice: " + Printable(text));
        continue;
      }
      int sender = 0, seq = 0;
      std::sscanf(text.c_str(), "NODE%d says: msg-%*d-%d", &sender, &seq);
      auto [last, fresh] = lastSeq.try_emplace({sender, node}, seq);
      if (!fresh) {
        if (seq < last->second) {
          Fault("pages from node " + std::to_string(sender) + " to node " + std::to_string(node) +
                " out of order: " + std::to_string(seq) + " after " + std::to_string(last->second));
        }
        last->second = seq;
      }
    }
  }
  std::size_t lost = 0;
  for (const auto& [text, target] : sentTo) {
    if (!shownOnce.count(text)) {
      if (++lost <= 20) {
        Fault("page lost: " + Printable(text) + " for node " + std::to_string(target));
      }
    }
  }
  if (lost > 20) Fault(std::to_string(lost) + " pages lost in all");
  std::printf(
      "page storm: %zu sent, %zu shown while sending, %zu drained after, %zu lost, %.2f s\n",
      sentTo.size(), shownDuringStorm, drained.size(), lost, stormSeconds);
}

// Another node holds the page file with an exclusive lock for `holdMs`.
// Returns the holder's pid once the lock is held.
pid_t HoldLocked(const std::string& dir, int node, int holdMs) {
  int ready[2];
  if (::pipe(ready) != 0) std::exit(2);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    auto file = platform::File::Open(door::PageFilePath(dir, node), platform::Access::kReadWrite,
                                     platform::Share::kCompat);
    if (!file) std::_Exit(4);
    if (::write(ready[1], "L", 1) != 1) std::_Exit(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    std::_Exit(0);  // the lock goes with the open file
  }
  ::close(ready[1]);
  char c;
  if (::read(ready[0], &c, 1) != 1) {
    Fault("the lock holder could not lock the page file");
  }
  ::close(ready[0]);
  return pid;
}

void WaitFor(pid_t pid) {
  int status;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fault("the lock holder failed");
}

double MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void LockedPageFile(const std::string& dir) {
  const int node = 5;
  const std::string first = "NODE1 says: before the lock" + kTrailer;
  const std::string second = "NODE2 says: while locked" + kTrailer;
  if (!door::WritePage(dir, node, "NODE1", "before the lock" + kTrailer)) {
    Fault("could not write the first page");
    return;
  }

  // A sender waits for the lock and then writes.
  pid_t holder = HoldLocked(dir, node, 500);
  auto t = std::chrono::steady_clock::now();
  const bool written = door::WritePage(dir, node, "NODE2", "while locked" + kTrailer);
  const double writeMs = MillisecondsSince(t);
  WaitFor(holder);
  if (!written) Fault("a page sent while the file was locked for 500 ms was dropped");
  if (writeMs < 300) {
    Fault("the page was written " + std::to_string(writeMs) +
          " ms into a 500 ms lock: the lock did not keep the sender out");
  }
  const std::string bytes = ReadAll(HostPageFile(dir, node));
  if (bytes != first + "\r\n\r" + second + "\r\n\r") {
    Fault("page file after the locked send: " + Printable(bytes));
  }

  // The reader waits for the lock in the same way.
  holder = HoldLocked(dir, node, 500);
  t = std::chrono::steady_clock::now();
  const auto shown = door::ShowPendingPage(dir, node);
  const double showMs = MillisecondsSince(t);
  WaitFor(holder);
  if (shown != first) Fault("first page shown after the lock: " + Printable(shown.value_or("")));
  if (showMs < 300) Fault("the page was read inside another node's lock");
  const auto next = door::ShowPendingPage(dir, node);
  if (next != second) Fault("second page: " + Printable(next.value_or("(none)")));
  if (door::ShowPendingPage(dir, node)) Fault("a third page appeared");

  // A lock held longer than the sender waits: the page is dropped, the
  // sender does not hang, and the pages already there stay as they were.
  if (!door::WritePage(dir, node, "NODE3", "kept" + kTrailer)) Fault("could not write a page");
  const std::string before = ReadAll(HostPageFile(dir, node));
  holder = HoldLocked(dir, node, 3500);
  t = std::chrono::steady_clock::now();
  const bool late = door::WritePage(dir, node, "NODE4", "too late" + kTrailer);
  const double lateMs = MillisecondsSince(t);
  WaitFor(holder);
  if (late) Fault("a page was written while another node held the lock throughout");
  if (lateMs > 3000) Fault("the sender waited " + std::to_string(lateMs) + " ms for the lock");
  if (ReadAll(HostPageFile(dir, node)) != before) Fault("the page file changed under the lock");
  if (door::ShowPendingPage(dir, node) != "NODE3 says: kept" + kTrailer) {
    Fault("the page written before the long lock was not shown");
  }
  std::printf(
      "locked page file: send waited %.0f ms, show waited %.0f ms, "
      "send against a 3.5 s lock gave up after %.0f ms\n",
      writeMs, showMs, lateMs);
}

// Readers killed at random while four nodes keep paging node 8: whatever
// a killed reader leaves, the next node to open the page file finishes or
// undoes, so every page shown is one that was sent, whole, at most once, in
// each sender's order; and no more pages go unshown than readers were
// killed (a reader killed after taking a page, before showing it).
void KilledReaders(const std::string& dir) {
  constexpr int kTarget = 8;
  constexpr int kSenders = 4;
  constexpr int kPages = 150;
  int shownPipe[2];
  if (::pipe(shownPipe) != 0) std::exit(2);
  std::vector<pid_t> senders;
  for (int node = 1; node <= kSenders; ++node) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      alarm(60);
      for (int seq = 0; seq < kPages; ++seq) {
        if (!door::WritePage(dir, kTarget, Sender(node), Message(node, seq))) std::_Exit(3);
      }
      std::_Exit(0);
    }
    senders.push_back(pid);
  }
  // Readers in children of their own, each reporting what it was shown
  // through the pipe (one record per write, under the pipe's atomic size).
  std::mt19937 random(23);
  int killed = 0;
  auto reader = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(shownPipe[0]);
      while (auto page = door::ShowPendingPage(dir, kTarget)) {
        const std::string record = *page + "\n";
        if (::write(shownPipe[1], record.data(), record.size()) < 0) std::_Exit(4);
      }
      std::_Exit(0);
    }
    return pid;
  };
  for (int round = 0; round < 60; ++round) {
    const pid_t pid = reader();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
  }
  for (const pid_t pid : senders) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fault("a sender to node 8 failed");
  }
  int status = 0;
  ::waitpid(reader(), &status, 0);  // drains what is left
  ::close(shownPipe[1]);
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = ::read(shownPipe[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
  ::close(shownPipe[0]);

  std::set<std::string> sent;
  for (int node = 1; node <= kSenders; ++node) {
    for (int seq = 0; seq < kPages; ++seq) sent.insert(Shown(node, seq));
  }
  std::set<std::string> seen;
  std::map<int, int> lastSeq;
  std::istringstream lines(all);
  for (std::string text; std::getline(lines, text);) {
    if (!sent.count(text)) {
      Fault("node 8 was shown a page nobody sent (mixed or cut): " + Printable(text));
      continue;
    }
    if (!seen.insert(text).second) Fault("page shown twice: " + Printable(text));
    int sender = 0, seq = 0;
    std::sscanf(text.c_str(), "NODE%d says: msg-%*d-%d", &sender, &seq);
    auto [last, fresh] = lastSeq.try_emplace(sender, seq);
    if (!fresh && seq < last->second)
      Fault("pages from node " + std::to_string(sender) + " out of order");
    last->second = seq;
  }
  const std::size_t unshown = sent.size() - seen.size();
  if (unshown > static_cast<std::size_t>(killed)) {
    Fault(std::to_string(unshown) + " pages never shown, but only " + std::to_string(killed) +
          " readers were killed");
  }
  std::printf(
      "killed readers: %zu sent to node 8, %zu shown, %zu unshown, %d of 60 readers killed\n",
      sent.size(), seen.size(), unshown, killed);
}

}  // namespace

int main() {
  TempDir dir;
  if (::mkdir((dir.path + "/MWORK").c_str(), 0777) != 0) {
    std::perror("mkdir MWORK");
    return 2;
  }
  PageStorm(dir.path);
  LockedPageFile(dir.path);
  KilledReaders(dir.path);
  if (failures) {
    std::fprintf(stderr, "%d fault(s)\n", failures);
    return 1;
  }
  std::printf("all pages delivered exactly once\n");
  return 0;
}
