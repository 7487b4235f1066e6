#pragma once
// A flag a signal handler raises and any thread reads: a lock-free atomic,
// so the handler's store is async-signal-safe and the readers' loads are
// well defined. Copying takes the value, so a record holding flags can still
// be assigned whole.

#include <atomic>

namespace platform {

class SignalFlag {
 public:
  SignalFlag() = default;
  SignalFlag(const SignalFlag& other) noexcept : value_(other.value_.load()) {}
  SignalFlag& operator=(const SignalFlag& other) noexcept {
    value_.store(other.value_.load());
    return *this;
  }
  // Sets or clears it (tests and the start of a session).
  SignalFlag& operator=(bool raised) noexcept {
    value_.store(raised ? 1 : 0);
    return *this;
  }

  void Raise() noexcept { value_.store(1); }
  bool Raised() const noexcept { return value_.load() != 0; }
  explicit operator bool() const noexcept { return Raised(); }

 private:
  static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only store lock-free");
  std::atomic<int> value_{0};
};

}  // namespace platform
