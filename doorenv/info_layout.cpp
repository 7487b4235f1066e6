/*
 * Walks a layout table row by row; rows applied before a missing line keep their effect.
 */
#include "doorenv/info_layout.h"

#include <string>

namespace doorenv {

bool InfoFileReader::ReadAll(std::span<const InfoLine> layout, DoorContext& door) {
  std::string line;
  for (const InfoLine& row : layout) {
    if (!Read(line, row.bound)) return false;
    row.effect(door, line);
  }
  return true;
}

}  // namespace doorenv
