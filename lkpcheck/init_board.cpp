/*
 * Builds a new board's two data files and its node directories, and composes the text that reports
 * the outcome. InitBoard tests its arguments, the names already present and the length of the path
 * before it writes a file, then creates the data files and after them the directories. The helpers
 * hand back a reason on failure, and InitBoard turns that into a refusal. Once both data files
 * exist, a failure no longer undoes anything: the text gathered so far is returned with the reason
 * it stopped.
 */
#include "lkpcheck/init_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "bbsdata/system_locator.h"
#include "door/control_files.h"
#include "doorenv/context/door_context.h"
#include "lkpcheck/report.h"
#include "platform/environment.h"
#include "platform/file_info.h"

namespace lkpcheck {
namespace {

constexpr int kWritten = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kMostNodes = 255;

// The whole text must be a decimal number from 1 to kMostNodes. from_chars skips no blanks and
// stops at the first character that is no digit, so "12x" fails the end test, an empty text or one
// too large for an int fails with an error, and "0", "-3" and "300" parse but fail the range test.
std::optional<int> NodeCount(std::string_view text) {
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (count < 1 || count > kMostNodes) return std::nullopt;
  return count;
}

// Reads errno, so it has to be called before another library call can replace the value the failed
// one left.
std::string Error() {
  return std::strerror(errno);
}

// mkdir -p: each missing directory of the path is made.
bool MakeDirectories(const std::string& path, std::string& failure) {
  // Starts at 1 so that the leading "/" of an absolute path is never cut into an empty name, and
  // runs to size() so that the last part is made without a slash after it. "/a/b" gives "/a" at 2
  // and "/a/b" at 4.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    // EEXIST is also the answer when a file has the name. In the middle of the path the next mkdir
    // then fails, and at its end InitBoard's directory test refuses it.
    if (::mkdir(part.c_str(), 0777) == 0 || errno == EEXIST) continue;
    failure = "cannot make " + Quoted(part) + ": " + Error();
    return false;
  }
  return true;
}

// Makes one level only, so the parent has to exist: InitBoard makes nodeK before nodeK/NWORK. Each
// success adds a line to `said`, which tells made directories from kept ones.
bool MakeDirectory(const std::string& path, std::string& said, std::string& failure) {
  if (::mkdir(path.c_str(), 0777) == 0) {
    said += "  made " + Escaped(path) + "/\n";
    return true;
  }
  if (errno == EEXIST && platform::TypeOf(path) == platform::FileType::kDirectory) {
    said += "  kept " + Escaped(path) + "/ (there already)\n";
    return true;
  }
  failure = "cannot make " + Quoted(path) + ": " + Error();
  return false;
}

// A new file, never one that is there already.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& failure) {
  // O_EXCL makes the test and the creation one step, so a file that turned up after InitBoard
  // looked for it gives an error here instead of being written over.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = "cannot create " + Quoted(path) + ": " + Error();
    return false;
  }
  const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (!whole) failure = "cannot write " + Quoted(path) + ": " + Error();
  return ::close(fd) == 0 && whole;
}

// Why the main directory's path does not fit, if it does not: SYSDAT2.DAT
// holds it with a final separator and a NUL, and the configuration's BBSDir
// must name it.
std::optional<std::string> TooLong(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  constexpr std::size_t kBBSDirRoom = decltype(doorenv::DoorContext::BBSDir)::kCapacity;
  // The locator needs room for the path, a slash and a NUL, two bytes more than the path itself.
  // In 81 bytes a path of 79 characters just fits. The assertion keeps BBSDir the tighter limit,
  // so the one test below covers both.
  static_assert(kBBSDirRoom + 1 < bbsdata::kMainDirBytes);
  if (path.size() <= kBBSDirRoom) return std::nullopt;
  return "the main directory's path " + Quoted(path) + " has " + std::to_string(path.size()) +
         " characters, and BBSDir, which must name it, holds " + std::to_string(kBBSDirRoom) +
         "; use a shorter path (a symbolic link to it will do)";
}

// The directories the board gets, in the order they are made.
std::vector<std::string> BoardDirectories(const std::string& mainDir, int dirs) {
  // mainDir must end with "/", as the names are simply joined. For two nodes the list is node1,
  // node1/NWORK, node2, node2/NWORK, node1/MWORK. InitBoard builds the same names again when it
  // makes them, so a directory added there has to be added here too, or InTheWay will not check
  // it.
  std::vector<std::string> paths;
  for (int k = 1; k <= dirs; ++k) {
    paths.push_back(mainDir + "node" + std::to_string(k));
    paths.push_back(paths.back() + "/NWORK");
  }
  paths.push_back(mainDir + "node1/MWORK");
  return paths;
}

// The first of them that something other than a directory stands in the
// way of, if any.
std::optional<std::string> InTheWay(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    const auto type = platform::TypeOf(path);
    // A missing name is no obstacle, since it is made later, and a directory is kept.
    if (type != platform::FileType::kNone && type != platform::FileType::kDirectory) return path;
  }
  return std::nullopt;
}

std::string Usage() {
  return "Usage: lkpcheck --init-board MAINDIR NODES\n"
         "   Writes SYSDAT2.DAT and SYSDAT1.DAT for a board of NODES nodes into MAINDIR,\n"
         "   with a directory for each node and the shared page directory.\n";
}

}  // namespace

InitBoardResult InitBoard(std::string_view mainDirText, std::string_view nodesText,
                          bool rootWithoutAs) {
  const auto nodes = NodeCount(nodesText);
  if (mainDirText.empty() || !nodes) {
    return {kUsage, "lkpcheck: NODES is the board's number of nodes, 1 to " +
                        std::to_string(kMostNodes) + "\n" + Usage()};
  }
  auto refuse = [](const std::string& why) {
    return InitBoardResult{kRefused, "Nothing written: " + why + "\n"};
  };
  const std::string given(mainDirText);
  // Done before the main directory is made, so a refusal here leaves the disk as it was. When the
  // directory is missing, neither name is found and the loop passes.
  for (const char* name : {"SYSDAT2.DAT", "SYSDAT1.DAT"}) {
    // The door finds the name in any letter case, so any of them counts.
    if (platform::TypeOf(given + "/" + name) != platform::FileType::kNone) {
      return refuse(Where(given + "/" + name) + " is there already; lkpcheck --init-board " +
                    "never overwrites a board's files (remove it first to start again)");
    }
  }
  // Checked on the path as given before anything is made, and again on the
  // real path once the directory is there.
  const std::string absolute =
      given.starts_with('/') ? given : platform::CurrentDirectory() + "/" + given;
  if (auto tooLong = TooLong(absolute)) return refuse(*tooLong);
  std::string failure;
  // The directory has to exist before realpath below can resolve it.
  if (platform::TypeOf(given) == platform::FileType::kNone && !MakeDirectories(given, failure)) {
    return refuse(failure);
  }
  if (platform::TypeOf(given) != platform::FileType::kDirectory) {
    return refuse(Quoted(given) + " is no directory");
  }
  // With a null buffer realpath allocates the result, which is copied and then freed here.
  char* real = ::realpath(given.c_str(), nullptr);
  if (real == nullptr) return refuse("cannot resolve " + Quoted(given) + ": " + Error());
  std::string mainDir = real;
  std::free(real);
  if (auto tooLong = TooLong(mainDir)) return refuse(*tooLong);
  // The resolved path has no final slash unless it is the root itself, and every name below is
  // joined straight onto it.
  if (!mainDir.ends_with('/')) mainDir += '/';
  // Only the first kNodeDirCount nodes get directories, while SYSDAT1.DAT still records the full
  // count.
  const int dirs = std::min<int>(*nodes, static_cast<int>(door::kNodeDirCount));
  if (const auto blocked = InTheWay(BoardDirectories(mainDir, dirs))) {
    return refuse(Where(*blocked) + " is there and is no directory; the board needs a " +
                  "directory of that name (remove or rename it first)");
  }

  std::string said = "Wrote a board of " + std::to_string(*nodes) +
                     (*nodes == 1 ? " node" : " nodes") + " in " + Escaped(mainDir) + ":\n";
  // Filled with NULs to its full size first. Replacing as many bytes as the path has keeps that
  // size, and TooLong has made sure that at least one NUL is left after the path.
  std::string locator(bbsdata::kMainDirBytes, '\0');
  locator.replace(0, mainDir.size(), mainDir);
  std::string record(bbsdata::kSystemRecordBytes, '\0');
  // Low byte first: 200 nodes are stored as C8 00. With kMostNodes at 255 the high byte is zero.
  record[bbsdata::kNodeCountOffset] = static_cast<char>(*nodes & 0xFF);
  record[bbsdata::kNodeCountOffset + 1] = static_cast<char>(*nodes >> 8);
  if (!WriteNewFile(mainDir + "SYSDAT2.DAT", locator, failure)) return refuse(failure);
  said += "  wrote " + Escaped(mainDir) + "SYSDAT2.DAT (81 bytes: the main directory " +
          Quoted(mainDir) + ")\n";
  // When the second file fails, the first is removed again. Left behind, it would make the next
  // run refuse because SYSDAT2.DAT is there already.
  if (!WriteNewFile(mainDir + "SYSDAT1.DAT", record, failure)) {
    ::unlink((mainDir + "SYSDAT2.DAT").c_str());
    return refuse(failure);
  }
  said += "  wrote " + Escaped(mainDir) + "SYSDAT1.DAT (256 bytes: " + std::to_string(*nodes) +
          " at offset 95, the node count)\n";

  std::vector<std::string> nodeDirs;
  for (int k = 1; k <= dirs; ++k) {
    const std::string dir = mainDir + "node" + std::to_string(k);
    // The || keeps NWORK from being tried when its parent failed. Both data files exist by now, so
    // the result lists what was done instead of saying that nothing was written.
    if (!MakeDirectory(dir, said, failure) || !MakeDirectory(dir + "/NWORK", said, failure)) {
      return {kRefused, said + "Stopped: " + failure + "\n"};
    }
    nodeDirs.push_back(dir);
  }
  if (!MakeDirectory(mainDir + "node1/MWORK", said, failure)) {
    return {kRefused, said + "Stopped: " + failure + "\n"};
  }
  said += "\nLKNODES.CFG, in the door's directory (line k: node k's directory):\n";
  for (const auto& dir : nodeDirs) said += "  " + Escaped(dir) + "\n";
  said += "\nIn the configuration file: BBSDir " + Escaped(mainDir.substr(0, mainDir.size() - 1)) +
          "\n(SYSDAT2.DAT is read there; the drop file may come from RA, QUICK, PCB, BBS or\n"
          "--dropfile). Each node's log-on and log-off go to nodeK/NWORK/CALLERS.LOG; every\n"
          "node's door must be able to write node1/MWORK, where the pages wait.\n";
  if (*nodes > dirs) {
    said += "The screen shows " + std::to_string(dirs) + " node rows; nodes above " +
            std::to_string(dirs) + " get no directory.\n";
  }
  if (rootWithoutAs) {
    // In single quotes for the shell, a quote in the path closed and reopened.
    std::string dir = "'";
    // A path /srv/bob's comes out as '/srv/bob'\''s', which the shell reads as one word.
    for (char c : Escaped(mainDir.substr(0, mainDir.size() - 1)))
      dir += c == '\'' ? "'\\''" : std::string(1, c);
    dir += "'";
    said += "\nWarning: run as root without --as, so the board's files and directories are " +
            std::string("root's,\nand a door run as the board's user cannot leave pages or ") +
            "callers logs there.\nGive them to that user (BBSUSER here) with:\n  chown -R " +
            "BBSUSER: " + dir + "\nor start again with lkpcheck --as BBSUSER --init-board.\n";
  }
  return {kWritten, said};
}

}  // namespace lkpcheck
