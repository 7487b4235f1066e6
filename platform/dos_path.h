#pragma once
// DOS-style path texts onto host paths.

#include <string>
#include <string_view>

namespace platform {

// True for the two separators a path text may use: '\' and '/'.
bool IsSeparator(char c);

// True when the text ends with a separator.
bool EndsWithSeparator(std::string_view path);

// Maps a DOS-style path text to a host path:
// - every '\' becomes '/';
// - a leading drive "X:" becomes the directory in DOSDRIVE_X when that
//   variable is set (any letter case of X), otherwise it is dropped;
// - each component is used as written when it exists, else matched
//   case-insensitively among its directory's entries (the first match in
//   name order wins, so the result does not depend on readdir order);
//   a component with no match is kept as written, so a file about to be
//   created keeps its name;
// - native absolute paths ("/srv/bbs") pass through unchanged apart from the
//   case-insensitive matching.
// An empty text maps to an empty text.
std::string HostPath(std::string_view dosPath);

}  // namespace platform
