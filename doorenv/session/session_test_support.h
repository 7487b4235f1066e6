#pragma once
// Helpers for the session's unit tests.

#include <string>
#include <string_view>

#include "doorenv/config/config_test_support.h"
#include "doorenv/session/door_record.h"

namespace doorenv::test {

inline void ResetSession() {
  Door() = DoorContext{};
}

// A 31-line DOOR.SYS: remote on COM2 at 38400, 60 minutes left.
inline std::string DoorSys(std::string_view minutes = "60") {
  std::string text =
      CrLf({"COM2:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "JOHN SMITH", "Springfield",
            "217-555-1234", "217-555-9876", "SECRET", "100", "42", "03/14/96", "3600"});
  text += std::string(minutes) + "\r\n";
  text += CrLf({"GR", "24", "N", "1", "2", "12/31/99", "17", "Y", "5", "12", "250", "999999"});
  return text;
}

}  // namespace doorenv::test
