#include "door/page_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "door/page_rewrite.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/file_pieces.h"
#include "platform/replacement_file.h"
#include "platform/share_file.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace door {
namespace {

using std::chrono::milliseconds;

// How long a page waits for another node to finish with the file.
constexpr milliseconds kLockWait{2000};

struct LockedPage {
  platform::File file;
  bool created = false;  // this open made the file
};

// Opens the page file locked for writing, only as a plain file of its own,
// and makes sure the lock is on the file the path names now: a reader may
// have removed the file while we waited, and a page written to it would be
// lost. On NFS the name is asked of the server (an open, not a cached
// lookup), and a file a reader retired says so in its data: it is opened
// again. A retired file met again under its name after that fresh open (an
// exclusive create asks the server whether the name is there) has no pages
// and is emptied and used: its text was put there by someone else. A
// rewrite a killed reader left half-done is finished first.
std::optional<LockedPage> OpenLocked(const std::string& path, platform::Access access) {
  const double deadline = platform::MonotonicSeconds() + kLockWait.count() / 1000.0;
  std::optional<platform::File::Identity> retired;  // the retired file met last
  while (true) {
    const double left = deadline - platform::MonotonicSeconds();
    const auto wait = milliseconds(std::max<long>(1, static_cast<long>(left * 1000)));
    bool created = false;
    auto file = platform::File::OpenPlain(path, access, platform::Share::kCompat, wait, &created);
    if (!file) return std::nullopt;
    bool named = true;
    if (IsRetired(*file)) {
      const auto identity = file->IdentityOf();
      named = identity && identity == retired;
      retired = identity;
      if (named && !file->Truncate(0)) return std::nullopt;
    }
    if (named && file->IsNamedBy(path)) {
      if (!SettlePageFile(*file, platform::HostPath(path))) return std::nullopt;
      return LockedPage{std::move(*file), created};
    }
    if (left <= 0) return std::nullopt;
    if (access != platform::Access::kAppend &&
        platform::TypeOf(path) == platform::FileType::kNone) {
      return std::nullopt;
    }
  }
}

// Finds where the later pages lie: after the first line feed, up to a
// Ctrl-Z or the end, and whether anything but line ends is there (a hole's
// zeros are). Nothing when the file cannot be read.
std::optional<std::optional<PendingPages::Range>> FindRest(const platform::ByteSource& file) {
  std::optional<std::uint64_t> begin;
  std::optional<std::uint64_t> end;
  bool holdsPages = false;
  const bool read = platform::ForEachPiece(file, 0, [&](const platform::FilePiece& piece) {
    if (piece.zeros > 0) {
      holdsPages = holdsPages || begin.has_value();
      return true;
    }
    const std::string_view bytes(piece.bytes.data(), piece.bytes.size());
    std::size_t from = 0;
    if (!begin) {
      const std::size_t lineEnd = bytes.find_first_of(std::string_view("\n\x1a", 2));
      if (lineEnd == std::string_view::npos) return true;
      if (bytes[lineEnd] == platform::kCtrlZ) return false;  // the text ends in the first line
      begin = piece.offset + lineEnd + 1;
      from = lineEnd + 1;
    }
    const std::string_view rest = bytes.substr(from);
    const std::size_t stop = rest.find(platform::kCtrlZ);
    if (rest.substr(0, stop).find_first_not_of("\r\n") != std::string_view::npos) {
      holdsPages = true;
    }
    if (stop != std::string_view::npos) {
      end = piece.offset + from + stop;
      return false;
    }
    return true;
  });
  if (!read) return std::nullopt;
  if (!begin || !holdsPages) return std::optional<PendingPages::Range>();
  const auto size = file.Size();
  if (!size) return std::nullopt;
  return std::optional<PendingPages::Range>(PendingPages::Range{*begin, end.value_or(*size)});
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
  auto page = OpenLocked(path, platform::Access::kAppend);
  if (!page) return false;
  const auto before = page->file.Size();
  // One write, so that a page never mixes with another.
  if (before && page->file.WriteAll(line)) return true;
  // Half a page would run into the next one: the file goes back to what it
  // was, and one this page made goes again.
  if (before) page->file.Truncate(*before);
  if (page->created && before.value_or(0) == 0 && page->file.IsNamedBy(path)) {
    RetirePageFile(page->file, path);
  }
  return false;
}

std::string PageNotDeliveredText(int targetNode) {
  return "Your page to node " + std::to_string(targetNode) + " could not be delivered.";
}

std::optional<PendingPages> ReadPendingPages(const platform::ByteSource& file) {
  platform::TextReader reader(file, platform::CarriageReturns::kDropAll);
  PendingPages pages;
  std::string first;
  if (reader.ReadLine(first, kPageLineBound)) {
    first.pop_back();  // normally the line feed
    pages.first = std::move(first);
  }
  if (reader.Failed()) return std::nullopt;
  auto rest = FindRest(file);
  if (!rest) return std::nullopt;
  pages.rest = *rest;
  return pages;
}

std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node) {
  const std::string path = PageFilePath(sharedDir, node);
  auto page = OpenLocked(path, platform::Access::kReadWrite);
  if (!page) return std::nullopt;
  // A file that cannot be read may still hold pages: it stays as it is.
  const auto pages = ReadPendingPages(page->file);
  if (!pages) return std::nullopt;
  const std::string host = platform::HostPath(path);
  // Side files of rewrites killed before their mark, or after their cut:
  // no mark names them now.
  platform::ReplacementFile::RemoveLeftovers(host);
  if (pages->rest) {
    if (KeepRest(page->file, host, *pages->rest) == Kept::kNotKept) return std::nullopt;
  } else {
    RetirePageFile(page->file, path);
  }
  return pages->first;
}

}  // namespace door
