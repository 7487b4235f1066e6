/*
 * Looks at what kind of entry stands where a drop file or a page file belongs, and warns when it
 * is not a plain file with a single name. Both checks take one look through EntryAt and test for a
 * link first, then for a special kind, then for extra hard links. They return true once they have
 * warned, which tells the caller to leave the contents alone. They differ in the advice, since the
 * door treats the two sorts of file differently.
 */
#include "lkpcheck/odd_files.h"

#include <string>

#include "platform/file_info.h"

namespace lkpcheck {
namespace {

using platform::EntryKind;

// "a FIFO", "a device", ...; empty for a plain file or a symbolic link.
std::string Special(EntryKind kind) {
  switch (kind) {
    case EntryKind::kFifo:
      return "a FIFO";
    case EntryKind::kDevice:
      return "a device";
    case EntryKind::kSocket:
      return "a socket";
    case EntryKind::kDirectory:
      return "a directory";
    // The empty text is the callers' sign to go on with their other tests, so a new kind that
    // should be warned about needs its own case.
    default:
      return "";
  }
}

std::string Names(std::uint64_t count) {
  return "has " + std::to_string(count) + " names (hard links)";
}

}  // namespace

bool WarnOddDropFile(Report& report, std::string_view path) {
  const platform::Entry entry = platform::EntryAt(path);
  if (entry.kind == EntryKind::kSymbolicLink) {
    report.Warning(Where(path) + " is a symbolic link to " + Quoted(entry.linkText) +
                   ": the door reads that file and at exit writes the session (with the " +
                   "caller's password) into it, keeping the link; make sure only the board " +
                   "can change the link, or have the board write the drop file itself");
    return true;
  }
  if (const std::string special = Special(entry.kind); !special.empty()) {
    report.Warning(Where(path) + " is " + special + ", not a file: the door does not open it " +
                   "and passes it over; remove it and let the board write the drop file");
    return true;
  }
  // The kind is tested along with the count, so only regular files are judged by their number of
  // names.
  if (entry.kind == EntryKind::kRegular && entry.names > 1) {
    report.Warning(Where(path) + " " + Names(entry.names) + ": the door rewrites it in place " +
                   "at exit, for every name, so a crash then can leave it half written; have " +
                   "the board write it under one name");
    return true;
  }
  return false;
}

bool WarnOddPageFile(Report& report, std::string_view path, int node) {
  const platform::Entry entry = platform::EntryAt(path);
  // Each branch fills in the middle of one shared sentence, so its text has to read on from the
  // file's name.
  std::string what;
  if (entry.kind == EntryKind::kSymbolicLink) {
    what = "is a symbolic link to " + Quoted(entry.linkText);
  } else if (const std::string special = Special(entry.kind); !special.empty()) {
    what = "is " + special;
  } else if (entry.kind == EntryKind::kRegular && entry.names > 1) {
    what = Names(entry.names);
  } else {
    // Reached for a regular file with one name, and for any kind that Special does not name;
    // CheckPages then goes on to count the pages.
    return false;
  }
  report.Warning(Where(path) + " " + what + ": the door neither shows nor writes pages " +
                 "through it, so pages for node " + std::to_string(node) + " are not " +
                 "delivered (their senders are told, and the board's log on standard error); " +
                 "remove it, and the door makes a plain file with the next page");
  return true;
}

}  // namespace lkpcheck
