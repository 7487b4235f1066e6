#include "door/screen_layout.h"

#include <algorithm>

namespace door {

int CentredColumn(std::string_view text) {
  // The length counts unsigned: a name of 7 or 6 characters starts at 37.
  const long column = 40 - static_cast<long>(text.size() / 2);
  return static_cast<int>(std::max(column, 1L));
}

int ShownNodeCount(std::int16_t nodeCount) {
  return std::clamp<int>(nodeCount, 1, kShownNodes);
}

}  // namespace door
