#pragma once
// Page files: MWORK\PAGE.nnn, one line per page left for node nnn, in the
// MWORK directory below the first node directory, which all nodes share.

#include <cstddef>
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
// False when the page could not be written.
bool WritePage(std::string_view sharedDir, int targetNode, std::string_view sender,
               std::string_view message);

// Takes the first page waiting for the node: returns its text (sender,
// " says: ", message) and removes it from the file, keeping later pages for
// the next run. Nothing when no page waits. A file that cannot be read is
// left as it is.
std::optional<std::string> ShowPendingPage(std::string_view sharedDir, int node);

// What a page file holds for its reader.
struct PendingPages {
  std::optional<std::string> first;  // the first page's text; nothing when there is none
  std::string rest;  // what follows the first line, up to a Ctrl-Z; empty when it holds no page
};

// Reads a page file as ShowPendingPage does; nothing when the read fails.
std::optional<PendingPages> ReadPendingPages(const platform::ByteSource& file);

}  // namespace door
