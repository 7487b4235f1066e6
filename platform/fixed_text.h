#pragma once
// A text field of fixed capacity that cuts whatever is put into it, so no
// value taken from a file can overflow its field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() = default;
  FixedText(std::string_view text) { Assign(text); }  // NOLINT: cutting is the point

  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  // Keeps at most N characters, up to the first NUL.
  void Assign(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), N));
    std::copy(text.begin(), text.end(), chars_.begin());
    size_ = text.size();
    chars_[size_] = '\0';
  }

  // Appends what still fits.
  void Append(std::string_view text) {
    std::string joined(View());
    joined.append(text);
    Assign(joined);
  }

  std::string_view View() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }
  const char* CStr() const { return chars_.data(); }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() { Assign({}); }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }

 private:
  std::array<char, N + 1> chars_{};
  std::size_t size_ = 0;
};

}  // namespace platform
