#include "door/page_file.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace door {
namespace {

using std::chrono::milliseconds;

// How long a page waits for another node to finish with the file.
constexpr milliseconds kLockWait{2000};

// Opens the page file locked for writing and makes sure the lock is on the
// file the path names now: a reader may have removed the file while we
// waited, and a page written to the removed one would be lost.
std::optional<platform::File> OpenLocked(const std::string& path, platform::Access access) {
  const double deadline = platform::MonotonicSeconds() + kLockWait.count() / 1000.0;
  while (true) {
    const double left = deadline - platform::MonotonicSeconds();
    const auto wait = milliseconds(std::max<long>(1, static_cast<long>(left * 1000)));
    auto file = platform::File::Open(path, access, platform::Share::kCompat, wait);
    if (!file) return std::nullopt;
    if (file->IsNamedBy(path)) return file;
    if (left <= 0) return std::nullopt;
    if (access != platform::Access::kAppend &&
        platform::TypeOf(path) == platform::FileType::kNone) {
      return std::nullopt;
    }
  }
}

std::string AllOf(const platform::File& file) {
  const auto size = file.Size().value_or(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const std::ptrdiff_t got = file.ReadAt(0, bytes);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// True when the bytes hold anything a reader would see as a page: blank
// lines would only come back as empty pages.
bool HoldsPages(std::string_view bytes) {
  return bytes.find_first_not_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string PageFilePath(std::string_view sharedDir, int node) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", node);
  return std::string(sharedDir) + "\\MWORK\\PAGE." + number;
}

bool WritePage(std::string_view sharedDir, int targetNode, std::string_view sender,
               std::string_view message) {
  const std::string path = PageFilePath(sharedDir, targetNode);
  std::string line(sender);
  line += " says: ";
  line += message;
  line += platform::ToTextMode("\n\r");
  auto file = OpenLocked(path, platform::Access::kAppend);
  // One write, so that a page never mixes with another.
  return file && file->WriteAll(line);
}

std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node) {
  const std::string path = PageFilePath(sharedDir, node);
  if (platform::TypeOf(path) != platform::FileType::kRegular) return std::nullopt;
  auto file = OpenLocked(path, platform::Access::kReadWrite);
  if (!file) return std::nullopt;

  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  std::string first;
  const bool gotLine = reader.ReadLine(first, kPageLineBound);

  // The rest after the first page line, up to where the text ends, stays
  // for the next run.
  std::string bytes = AllOf(*file);
  bytes.resize(std::min(bytes.find(platform::kCtrlZ), bytes.size()));
  const std::size_t lineEnd = bytes.find('\n');
  const std::string rest = lineEnd == std::string::npos ? "" : bytes.substr(lineEnd + 1);
  if (HoldsPages(rest)) {
    // Rewritten in place under the lock: a writer waiting for it then
    // appends to the pages that remain.
    // The rest is written over the front before the file is cut: cutting
    // first would free the blocks the waiting pages need on a full disk.
    if (!file->Seek(0) || !file->WriteAll(rest) || !file->Truncate(rest.size())) {
      return std::nullopt;
    }
  } else {
    platform::RemoveFile(path);
  }
  if (!gotLine) return std::nullopt;
  first.pop_back();  // normally the line feed
  return first;
}

}  // namespace door
