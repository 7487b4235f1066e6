#pragma once
// Helpers for the session's unit tests.

#include "doorenv/config/config_test_support.h"
#include "doorenv/session/door_record.h"

namespace doorenv::test {

inline void ResetSession() {
  Door() = DoorContext{};
}

}  // namespace doorenv::test
