#pragma once
// Asked from a bounded wait, over and over: true once nobody waits for its
// result any more (the session is ending), so the wait gives up at once.
// Empty: the wait runs its whole bound.

#include <functional>

namespace platform {

using StopCheck = std::function<bool()>;

inline bool StopRequested(const StopCheck& stop) {
  return stop && stop();
}

}  // namespace platform
