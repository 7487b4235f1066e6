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

// Where the pages after the first start: after the first line feed, unless
// a Ctrl-Z ends the text before it. Nothing when there is no rest.
std::optional<std::uint64_t> RestStart(platform::File& file) {
  std::optional<std::uint64_t> start;
  platform::ForEachPiece(file, 0, [&](const platform::FilePiece& piece) {
    for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
      if (piece.bytes[i] == platform::kCtrlZ) return false;
      if (piece.bytes[i] == '\n') {
        start = piece.offset + i + 1;
        return false;
      }
    }
    return true;  // a hole holds neither
  });
  return start;
}

// Copies the text from `from` up to a Ctrl-Z or the end into `to` from its
// start, holes as holes. True when it went through; `holdsPages` says
// whether anything but line ends came (blank lines would only come back as
// empty pages). `to` may be `from`'s own file: the copy only ever moves
// bytes towards the front.
bool CopyRest(platform::File& from, std::uint64_t start, platform::File& to, bool& holdsPages) {
  holdsPages = false;
  std::uint64_t written = 0;
  bool ok = true;
  const std::vector<char> zeros(platform::kFilePieceSize, '\0');
  const bool sameFile = &from == &to;
  const bool read = platform::ForEachPiece(from, start, [&](const platform::FilePiece& piece) {
    if (piece.zeros > 0) {
      holdsPages = true;
      // In a file of its own a hole stays a hole; moved within the old file
      // its zeros must be written.
      for (std::uint64_t left = sameFile ? piece.zeros : 0; ok && left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        ok =
            to.Seek(written + piece.zeros - left) && to.WriteAll(std::string_view(zeros.data(), n));
        left -= n;
      }
      written += piece.zeros;
      return ok;
    }
    std::string_view bytes(piece.bytes.data(), piece.bytes.size());
    const std::size_t end = bytes.find(platform::kCtrlZ);
    const bool last = end != std::string_view::npos;
    if (last) bytes = bytes.substr(0, end);
    if (bytes.find_first_not_of("\r\n") != std::string_view::npos) holdsPages = true;
    ok = to.Seek(written) && to.WriteAll(bytes);
    written += bytes.size();
    return ok && !last;
  });
  return read && ok && to.Truncate(written);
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
bool KeepRest(platform::File& file, const std::string& path, std::uint64_t start) {
  bool holdsPages = false;
  if (auto replacement = platform::ReplacementFile::Beside(platform::HostPath(path));
      replacement && CopyRest(file, start, replacement->file(), holdsPages)) {
    if (!holdsPages) return Discard(file, path);
    if (replacement->TakeAccessOf(file) && replacement->Commit()) return true;
  }
  // The rest is written over the front before the file is cut: cutting
  // first would free the blocks the waiting pages need on a full disk.
  return CopyRest(file, start, file, holdsPages) && (holdsPages || Discard(file, path));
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

std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node) {
  const std::string path = PageFilePath(sharedDir, node);
  auto page = OpenLocked(path, platform::Access::kReadWrite);
  if (!page) return std::nullopt;
  platform::File& file = page->file;

  platform::TextReader reader(file, platform::CarriageReturns::kDropAll);
  std::string first;
  const bool gotLine = reader.ReadLine(first, kPageLineBound);

  if (const auto rest = RestStart(file)) {
    if (!KeepRest(file, path, *rest)) return std::nullopt;
  } else {
    Discard(file, path);
  }
  if (!gotLine) return std::nullopt;
  first.pop_back();  // normally the line feed
  return first;
}

}  // namespace door
