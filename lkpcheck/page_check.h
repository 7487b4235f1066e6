#pragma once
// The page files waiting in the MWORK directory below the first node's
// directory, counted by reading them; nothing is shown or removed.

#include <cstdint>
#include <string>
#include <string_view>

#include "lkpcheck/report.h"

namespace lkpcheck {

struct PageCount {
  int pages = 0;
  std::string first;  // the text the door would show first
};

// Counts the page lines of a page file's bytes as the door reads them:
// carriage returns dropped, a Ctrl-Z ending the file.
PageCount CountPages(std::string_view bytes);

// The pages waiting, and whether pages can be written at all.
void CheckPages(Report& report, std::string_view sharedDir, int node, std::int16_t nodeCount);

}  // namespace lkpcheck
