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

// The whole file; nothing when its size or its bytes cannot be read.
std::optional<std::string> AllOf(const platform::ByteSource& file) {
  const auto size = file.Size();
  if (!size) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  const std::ptrdiff_t got = file.ReadAt(0, bytes);
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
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

std::optional<PendingPages> ReadPendingPages(const platform::ByteSource& file) {
  platform::TextReader reader(file, platform::CarriageReturns::kDropAll);
  PendingPages pages;
  std::string first;
  if (reader.ReadLine(first, kPageLineBound)) {
    first.pop_back();  // normally the line feed
    pages.first = std::move(first);
  }

  // The rest after the first page line, up to where the text ends, stays
  // for the next run.
  std::optional<std::string> bytes = AllOf(file);
  if (reader.Failed() || !bytes) return std::nullopt;
  bytes->resize(std::min(bytes->find(platform::kCtrlZ), bytes->size()));
  const std::size_t lineEnd = bytes->find('\n');
  if (lineEnd != std::string::npos && HoldsPages(std::string_view(*bytes).substr(lineEnd + 1))) {
    pages.rest = bytes->substr(lineEnd + 1);
  }
  return pages;
}

std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node) {
  const std::string path = PageFilePath(sharedDir, node);
  if (platform::TypeOf(path) != platform::FileType::kRegular) return std::nullopt;
  auto file = OpenLocked(path, platform::Access::kReadWrite);
  if (!file) return std::nullopt;

  // A file that cannot be read may still hold pages: it stays as it is.
  const auto pages = ReadPendingPages(*file);
  if (!pages) return std::nullopt;
  if (!pages->rest.empty()) {
    // Rewritten in place under the lock: a writer waiting for it then
    // appends to the pages that remain.
    // The rest is written over the front before the file is cut: cutting
    // first would free the blocks the waiting pages need on a full disk.
    if (!file->Seek(0) || !file->WriteAll(pages->rest) || !file->Truncate(pages->rest.size())) {
      return std::nullopt;
    }
  } else {
    platform::RemoveFile(path);
  }
  return pages->first;
}

}  // namespace door
