#pragma once
// Taking a page out of a page file without ever putting another file in its
// place. Nodes on other NFS clients may hold the page file open, waiting for
// its lock, and a client may go on taking its cached lookup of the name for
// the truth: a file renamed over the page file would leave them appending
// to a file without a name. So the page file keeps its one inode for as long
// as it has pages, and the pages after the first are rewritten into it,
// under its lock, in three steps that a kill at any moment cannot garble:
//
//  1. The later pages are copied to a side file beside it
//     ("PAGE.003.lkp-Xy12Ab"), holes as holes, and flushed.
//  2. A rest mark is appended to the page file: a Ctrl-Z (readers of the
//     text stop there), the side file's six letters, the later pages'
//     length and the page file's length before the mark; flushed. From
//     here on the first page counts as taken.
//  3. The side file is copied over the page file's front, flushed, and the
//     page file cut to the later pages' length (the mark goes with the
//     cut); the side file is removed.
//
// Whoever takes the page file's lock next, reader or writer, finishes a
// rewrite a mark shows was under way (step 3 again, from the side file),
// and cuts off a mark a kill cut short (the file is then as it was). The
// mark and the side file are data the server answers for after a lock,
// never a name a client may have cached: the side file's name is new each
// time, so no client can hold a stale lookup of it.
//
// A page file left without pages is retired under its lock: its name is
// removed first, then the nameless file gets a retirement text. A writer
// that waited for the lock on such a file reads the text (a client
// revalidates a file's data when it takes a lock) and opens the name again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/page_file.h"
#include "platform/byte_source.h"
#include "platform/share_file.h"

namespace door {

// A rest mark at the end of a page file.
struct RestMark {
  enum class Kind { kNone, kCutShort, kWhole };
  Kind kind = Kind::kNone;
  std::uint64_t at = 0;      // where the mark starts
  std::string suffix;        // kWhole: the side file's letters
  std::uint64_t length = 0;  // kWhole: the later pages' length
};

// Looks for a rest mark at the end of the file; nothing when it cannot be
// read.
std::optional<RestMark> FindRestMark(const platform::ByteSource& file);

// The side file a whole mark names, beside the page file's host path.
std::optional<std::string> RestSidePath(const std::string& hostPath, const RestMark& mark);

// Finishes, or cuts off, a rewrite a mark in the held and locked page file
// shows; true when the file is now plain page lines. False when a whole
// mark's side file is missing or cannot be copied (the file is then left for
// a later try, and must not be written).
bool SettlePageFile(platform::File& file, const std::string& hostPath);

// Keeps the pages in `rest` at the front of the held and locked page file.
// Where no side file can be written beside it (a directory this user may
// not write, a full disk) they are moved to the front in place, which a
// kill half-way would garble.
enum class Kept {
  kKept,     // done
  kTaken,    // the first page counts as taken; the next lock holder finishes
  kNotKept,  // not kept; the file is as it was, unless moving in place failed
};
Kept KeepRest(platform::File& file, const std::string& hostPath, PendingPages::Range rest);

// Whether the held file was retired by a reader (its name removed).
bool IsRetired(const platform::ByteSource& file);

// Removes a page file without pages, held and locked: its name first, then
// the nameless file gets the retirement text. Where the name cannot be
// removed (a directory with the sticky bit, the file another node's user's)
// the file is emptied instead and stays.
void RetirePageFile(platform::File& file, std::string_view dosPath);

}  // namespace door
