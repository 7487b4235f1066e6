#pragma once
// Helpers for the configuration's unit tests.

#include "doorenv/config/config_keywords.h"
#include "doorenv/dropfile/dropfile_test_support.h"

namespace doorenv::test {

// A session record as at the first start-up entry: defaults and keyword
// texts.
inline DoorContext KeywordContext() {
  DoorContext door;
  FillKeywordSlots(door);
  return door;
}

}  // namespace doorenv::test
