/*
 * Reports the state of the shared page directory and the pages waiting in it. CheckPages tests the
 * directory, collects the PAGE files by node number, passes over links and special files, and
 * counts the pages of the rest. PageCounter does the counting on pieces of any size, so a large
 * file is never held in memory. Where a rewrite was interrupted, the pages are counted from its
 * side file instead.
 */
#include "lkpcheck/page_check.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "door/page_file.h"
#include "door/page_rewrite.h"
#include "lkpcheck/odd_files.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/file_pieces.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace lkpcheck {
namespace {

// As the door shows a page: its read without the last character.
constexpr std::size_t kShownLength = door::kPageLineBound - 2;

// The node a host file name PAGE.nnn is for, any letter case.
std::optional<int> PageNode(std::string_view name) {
  // "PAGE." and three to five digits: PAGE.001 is node 1. The limit of ten characters also keeps
  // the number small enough for stoi.
  if (name.size() < 8 || name.size() > 10) return std::nullopt;
  if (platform::UpperCase(name.substr(0, 5)) != "PAGE.") return std::nullopt;
  const std::string_view digits = name.substr(5);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  return std::stoi(std::string(digits));
}

// Counts page lines from bytes handed over piece by piece, as the door
// reads them: carriage returns dropped, a Ctrl-Z ending the file. Holds no
// more than the first page's shown text, whatever the file's size.
class PageCounter {
 public:
  // False once a Ctrl-Z has ended the text.
  bool Take(std::string_view bytes) {
    // The state lives in the members, so a line split between two pieces still counts once. A
    // carriage return does not begin a line, so empty lines are no pages: "a\r\n\r\nb" gives two,
    // the first "a".
    for (char c : bytes) {
      if (c == platform::kCtrlZ) return false;
      if (c == '\r') continue;
      if (c == '\n') {
        Finish();
      } else {
        Add(c, 1);
      }
    }
    return true;
  }
  // A run of zeros is taken as that many NUL characters in one step, without a loop over its
  // length.
  void TakeZeros(std::uint64_t count) { Add('\0', count); }
  PageCount Result() {
    // Counts a last line that has no newline after it. Finish clears inLine_, so a second call
    // adds nothing.
    Finish();
    return count_;
  }

 private:
  void Add(char c, std::uint64_t count) {
    inLine_ = inLine_ || count > 0;
    // Text is gathered only until the first page is finished. The size test also keeps the
    // subtraction below from wrapping around.
    if (count_.pages == 0 && first_.size() < kShownLength) {
      first_.append(
          static_cast<std::size_t>(std::min<std::uint64_t>(count, kShownLength - first_.size())),
          c);
    }
  }
  void Finish() {
    if (!inLine_) return;
    // The old value is compared, so only the first finished line sets `first`.
    if (count_.pages++ == 0) count_.first = first_;
    inLine_ = false;
  }

  PageCount count_;
  std::string first_;
  bool inLine_ = false;
};

PageCount CountPagesOf(const platform::ByteSource& file) {
  PageCounter counter;
  platform::ForEachPiece(file, 0, [&](const platform::FilePiece& piece) {
    if (piece.zeros > 0) {
      counter.TakeZeros(piece.zeros);
      return true;
    }
    return counter.Take(std::string_view(piece.bytes.data(), piece.bytes.size()));
  });
  return counter.Result();
}

struct PagesIn {
  PageCount count;
  std::optional<std::string> sideFile;  // a rewrite under way: its side file
  bool sideMissing = false;
};

// The pages of a page file, read in pieces; never through a link. A page
// file whose rewrite a reader left half-done holds what its side file holds.
PagesIn CountPagesIn(const std::string& hostPath) {
  // A file that cannot be opened gives a count of zero and no side file.
  PagesIn in;
  auto file =
      platform::File::OpenPlain(hostPath, platform::Access::kRead, platform::Share::kDenyNone);
  if (!file) return in;
  const auto mark = door::FindRestMark(*file);
  if (mark && mark->kind == door::RestMark::Kind::kWhole) {
    in.sideFile = door::RestSidePath(hostPath, *mark);
    auto side = in.sideFile ? platform::File::OpenPlain(*in.sideFile, platform::Access::kRead,
                                                        platform::Share::kDenyNone)
                            : std::nullopt;
    // The side file is used only when its size is exactly the length in the mark. One that cannot
    // be opened or has another size is flagged as missing, and the count stays zero.
    in.sideMissing = !side || side->Size() != mark->length;
    if (!in.sideMissing) in.count = CountPagesOf(*side);
    return in;
  }
  in.count = CountPagesOf(*file);
  return in;
}

}  // namespace

PageCount CountPages(std::string_view bytes) {
  PageCounter counter;
  counter.Take(bytes);
  return counter.Result();
}

void CheckPages(Report& report, std::string_view sharedDir, int node, std::int16_t nodeCount) {
  report.Section("Page files");
  const std::string mwork = std::string(sharedDir) + "\\MWORK";
  const std::string kept = "every node's in " + Where(mwork);
  const std::string host = platform::HostPath(mwork);
  if (platform::TypeOf(mwork) != platform::FileType::kDirectory) {
    report.Info(kept);
    report.Warning("the page directory " + Where(mwork) + " does not exist: pages sent are " +
                   "not delivered (their senders are told); create it (every node's door must " +
                   "be able to write it)");
    return;
  }
  // Unlike a missing directory this does not end the check, as the pages already there can still
  // be listed.
  if (::access(host.c_str(), W_OK | X_OK) != 0) {
    report.Info(kept);
    report.Warning("the page directory " + Where(mwork) + " is not writable: pages sent are " +
                   "not delivered (their senders are told); give the door's user write " +
                   "permission");
  }
  // When two names give the same number, such as PAGE.001 and page.001, emplace keeps the one read
  // first.
  std::map<int, std::string> files;  // by node, in node order
  if (std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir); dir) {
    while (const dirent* entry = ::readdir(dir.get())) {
      if (auto page = PageNode(entry->d_name)) files.emplace(*page, entry->d_name);
    }
  }
  const bool writable = ::access(host.c_str(), W_OK | X_OK) == 0;
  if (files.empty()) {
    // `kept` was already reported above when the directory is not writable, so it is added here
    // only when it is.
    report.Info(writable ? kept + "; none waiting" : std::string("no page waiting"));
  } else if (writable) {
    report.Info(kept);
  }
  for (const auto& [target, name] : files) {
    const std::string path = host + "/" + name;
    // Tested before the file is opened, so the contents of a link or special file are not counted.
    if (WarnOddPageFile(report, path, target)) continue;
    const PagesIn in = CountPagesIn(path);
    // With no usable side file there is no count to give, so the warning stands in place of the
    // usual line.
    if (in.sideFile && in.sideMissing) {
      report.Warning(name + ": a reader was stopped while it kept the later pages, and " +
                     Quoted(*in.sideFile) + " that holds them is missing or cut short: no " +
                     "node can page node " + std::to_string(target) + " or take its pages " +
                     "until " + name + " is removed (the pages in it are lost)");
      continue;
    }
    if (in.sideFile) {
      report.Info(name + ": a reader was stopped while it kept the later pages; the next " +
                  "door to open it, on any node, finishes that from " + Quoted(*in.sideFile));
    }
    const PageCount& count = in.count;
    std::string text = name + ": " + std::to_string(count.pages) +
                       (count.pages == 1 ? " page" : " pages") + " for node " +
                       std::to_string(target);
    if (count.pages > 0) text += ", first " + Quoted(count.first);
    if (target == node) text += "; the door shows the first one to this caller and removes it";
    report.Info(text);
    // Node 1 is left out, so a NodeCount of 0 gives no note about its pages.
    if (target > nodeCount && target > 1) {
      report.Info("  node " + std::to_string(target) + " is above NodeCount " +
                  std::to_string(nodeCount) + ": the page waits until the door runs there");
    }
  }
}

}  // namespace lkpcheck
