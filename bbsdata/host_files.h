#pragma once
// Small helpers for reading another BBS's own files: paths below its
// directories and whole files read at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/share_file.h"

namespace bbsdata {

// The path `name` below the directory `dir`; `name` as it is when it is
// absolute (a host's configuration may name its directories either way).
std::string Below(std::string_view dir, std::string_view name);

// The directory text with one final separator.
std::string WithSeparator(std::string_view dir);

// The whole open file, at most `limit` bytes of it; nothing on a read error.
std::optional<std::string> ReadWhole(const platform::File& file, std::size_t limit = 1u << 24);

// Splits a text into lines at line feeds, each without its line feed and
// without a carriage return before it.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    take(line);
  }
}

}  // namespace bbsdata
