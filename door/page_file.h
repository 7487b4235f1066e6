#pragma once
// Page files: MWORK\PAGE.nnn, one line per page left for node nnn, in the
// MWORK directory below the first node directory, which all nodes share.
// Every node's user may write that directory, so a page file is used only
// when it is a plain file of its own: never through a symbolic link, never
// when it has other names, never a FIFO, device or directory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_source.h"

namespace door {

// A page is read as one line of at most kPageLineBound - 1 characters, the
// line feed included; its text is that line without the last character.
constexpr std::size_t kPageLineBound = 100;

// The page file of a node below the shared directory.
std::string PageFilePath(std::string_view sharedDir, int node);

// Appends one page line: sender, " says: ", the message, CR LF CR, with one
// write under an exclusive lock (waiting a short while for other nodes).
// The page goes whole or not at all: a write cut short (a full disk) is
// taken back, and a page file this call made for it is removed again.
// False when the page was not written: no MWORK directory, a lock that
// stayed taken, anything but a plain file in the page file's place, a
// failed write.
bool WritePage(std::string_view sharedDir, int targetNode, std::string_view sender,
               std::string_view message);

// What the caller is told when WritePage fails.
std::string PageNotDeliveredText(int targetNode);

// Takes the first page waiting for the node: returns its text (sender,
// " says: ", message) and removes it from the file, keeping later pages for
// the next run. Nothing when no page waits, when the file cannot be read or
// when the later pages could not be kept: the file then stays as it is.
// Memory and time stay bounded by the pages, not by the file's size.
std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node);

// What a page file holds for its reader.
struct PendingPages {
  std::optional<std::string> first;  // the first page's text; nothing when there is none
  // Where the later pages lie: from the byte after the first line feed up
  // to a Ctrl-Z or the end. Nothing when that holds no page (blank lines
  // would only come back as empty pages).
  struct Range {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };
  std::optional<Range> rest;
};

// Reads a page file as ShowPendingPage does, in pieces; nothing when the
// read fails.
std::optional<PendingPages> ReadPendingPages(const platform::ByteSource& file);

}  // namespace door
