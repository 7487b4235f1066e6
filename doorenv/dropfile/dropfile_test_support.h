#pragma once
// Helpers for the door environment's unit tests: fixtures written as a board
// writes them, file stamps, a fresh session record, and running a piece of
// the start-up in a child process to see its output and exit status.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_formats.h"
#include "platform/memory_file.h"
#include "platform/memory_file_system.h"
#include "platform/share_file.h"
#include "platform/test_support.h"

namespace doorenv::test {

using platform::test::MakeDir;
using platform::test::ReadFile;
using platform::test::ScopedChdir;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;

// A full 52-line DOOR.SYS as a PCBoard-style board writes it.
inline const std::vector<std::string> kDoorSysLines = {
    "COM2:",
    "38400",
    "8",
    "3",
    "38400",
    "Y",
    "Y",
    "Y",
    "Y",
    "JOHN SMITH",
    "Springfield, IL",
    "217-555-1234",
    "217 555 9876",
    "SECRET",
    "100",
    "42",
    "03/14/96",
    "2700",
    "45",
    "GR",
    "24",
    "N",
    "1,2,3",
    "2",
    "12/31/99",
    "17",
    "Y",
    "5",
    "12",
    "250",
    "999999",
    "05/21/70",
    "C:\\RA\\MSGS",
    "C:\\RA\\FILES",
    "JANE SYSOP",
    "JOHNNY",
    "02:00",
    "Y",
    "Y",
    "Y",
    "7",
    "0",
    "01/01/96",
    "14:05",
    "09:12",
    "32768",
    "0",
    "300",
    "1200",
    "Regular caller",
    "0",
    "15",
};

// Lines joined as a DOS board writes them: each ends with CR LF.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// The first `count` lines of a text, each with its line end.
inline std::string FirstLines(std::string_view text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count && end < text.size(); ++i) {
    const std::size_t lf = text.find('\n', end);
    end = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return std::string(text.substr(0, end));
}

inline int LineCount(std::string_view text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// Sets a file's modification time (seconds since the epoch).
inline void SetModified(const std::string& path, std::time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("utimensat " + path);
}

// A session record with its defaults, as the drop-file readers get it.
inline DoorContext FreshContext() {
  return DoorContext{};
}

// Reads a file through one format's reader; nothing when the read fails.
inline std::optional<DoorContext> ReadThrough(InfoFormatReader read,
                                              const platform::ByteSource& file,
                                              DoorContext door = FreshContext()) {
  if (!read(file, door)) return std::nullopt;
  return door;
}

inline std::optional<DoorContext> ReadThrough(InfoFormatReader read, std::string_view text,
                                              DoorContext door = FreshContext()) {
  return ReadThrough(read, platform::MemoryFile(text), std::move(door));
}

struct ChildResult {
  bool exited = false;  // ended by exit, not by a signal
  int status = -1;
  std::string output;  // what it wrote to standard output
};

// Runs `body` in a child process with standard output captured; a body that
// returns ends the child with status 0 after flushing its output.
inline ChildResult RunInChild(const std::function<void()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);  // never a terminal to put in raw mode
    body();
    std::fflush(stdout);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace doorenv::test
