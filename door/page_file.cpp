#include "door/page_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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
// have removed or replaced the file while we waited, and a page written to
// the old one would be lost.
std::optional<LockedPage> OpenLocked(const std::string& path, platform::Access access) {
  const double deadline = platform::MonotonicSeconds() + kLockWait.count() / 1000.0;
  while (true) {
    const double left = deadline - platform::MonotonicSeconds();
    const auto wait = milliseconds(std::max<long>(1, static_cast<long>(left * 1000)));
    bool created = false;
    auto file = platform::File::OpenPlain(path, access, platform::Share::kCompat, wait, &created);
    if (!file) return std::nullopt;
    if (file->IsNamedBy(path)) return LockedPage{std::move(*file), created};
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

enum class Copy { kDone, kReadFailed, kWriteFailed };

// Copies the range of `from` into `to` from its start, holes as holes, and
// cuts `to` there. `to` may be `from`'s own file: the copy only ever moves
// bytes towards the front, and a hole's zeros are then written out.
Copy CopyRest(const platform::ByteSource& from, PendingPages::Range range, platform::File& to) {
  const bool sameFile = &from == static_cast<const platform::ByteSource*>(&to);
  const std::vector<char> zeros(platform::kFilePieceSize, '\0');
  std::uint64_t written = 0;
  bool ok = true;
  const bool read =
      platform::ForEachPiece(from, range.begin, [&](const platform::FilePiece& piece) {
        const std::uint64_t left = range.end - std::min(range.end, piece.offset);
        if (piece.zeros > 0) {
          const std::uint64_t count = std::min(piece.zeros, left);
          for (std::uint64_t done = 0; sameFile && ok && done < count;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(count - done, zeros.size()));
            ok = to.Seek(written + done) && to.WriteAll(std::string_view(zeros.data(), n));
            done += n;
          }
          written += count;
        } else {
          const auto count =
              static_cast<std::size_t>(std::min<std::uint64_t>(piece.bytes.size(), left));
          ok = to.Seek(written) && to.WriteAll(std::string_view(piece.bytes.data(), count));
          written += count;
        }
        return ok && piece.offset + piece.bytes.size() + piece.zeros < range.end;
      });
  if (!ok) return Copy::kWriteFailed;
  if (!read || written != range.end - range.begin) return Copy::kReadFailed;
  return to.Truncate(written) ? Copy::kDone : Copy::kWriteFailed;
}

// A page file without pages goes; where this user may not remove it (a
// directory with the sticky bit, the file another node's) it is emptied.
bool Discard(platform::File& file, const std::string& path) {
  return platform::RemoveFile(path) || file.Truncate(0);
}

// Keeps the pages after the first for the next run. They go to a new file
// that takes the page file's place under the lock, so a reader killed
// half-way leaves the whole old file (its first page shown again) and never
// a garbled one; writers waiting for the old file's lock find the new one.
// Where no new file can take the old one's place (a full disk, a directory
// that refuses it, a new file that would shut out the old one's owner or
// group) they are moved to the front of the old file instead. False when
// they could not be kept.
bool KeepRest(platform::File& file, const std::string& path, PendingPages::Range rest) {
  if (auto replacement = platform::ReplacementFile::Beside(platform::HostPath(path))) {
    const Copy copied = CopyRest(file, rest, replacement->file());
    // Moved within the old file, a read failing half-way would garble it.
    if (copied == Copy::kReadFailed) return false;
    if (copied == Copy::kDone && replacement->TakeAccessOf(file) && replacement->Commit()) {
      return true;
    }
  }
  // The rest is written over the front before the file is cut: cutting
  // first would free the blocks the waiting pages need on a full disk.
  return CopyRest(file, rest, file) == Copy::kDone;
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
    platform::RemoveFile(path);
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
  if (pages->rest) {
    if (!KeepRest(page->file, path, *pages->rest)) return std::nullopt;
  } else {
    Discard(page->file, path);
  }
  return pages->first;
}

}  // namespace door
