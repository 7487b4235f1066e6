#pragma once
// The door-environment operations the program calls. The first one made
// starts the session.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "doorenv/session/exit_door.h"

namespace doorenv {

// Later output in that colour (PC attribute byte).
void SetColour(std::uint8_t attribute);

// Clears the caller's screen, cursor home; the colour stays.
void ClearScreen();

// The next output starts at (row, column), both from 1.
void SetCursor(int row, int column);

// Sends text as it stands (the program's own texts).
void PrintText(std::string_view text);

// Reads keys until Enter: keys from lowest to highest are stored and echoed
// while fewer than maxLength are held, backspace removes the last one, every
// other key is ignored. Enter echoes "\n\r".
std::string InputString(std::size_t maxLength, std::uint8_t lowest, std::uint8_t highest);

// Told, while InputString waits for the next key, how many keys it holds
// (so the cursor can be put back after them); never after Enter.
using WhileTyping = std::function<void(std::size_t held)>;

// InputString with work of the program's own done while it waits; the
// work may draw elsewhere if it puts cursor and colour back.
std::string InputString(std::size_t maxLength, std::uint8_t lowest, std::uint8_t highest,
                        const WhileTyping& whileTyping);

// Waits for a key (wait set) or returns 0 when none is there.
std::uint8_t GetKey(bool wait);

// A text from a file or from another caller, made safe to show: control
// bytes (below 0x20 and 0x7F) become '?', so nobody can send escape
// sequences to another caller's terminal.
std::string PlainText(std::string_view text);

namespace detail {

template <typename T>
auto PlainArgument(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return PlainText(std::string_view(value));
  } else {
    return value;
  }
}

template <typename T>
auto CArgument(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.c_str();
  } else {
    return value;
  }
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace detail

// A printf format that can only be a literal of the program's own: a text
// from a file or another caller can never become one.
class FormatLiteral {
 public:
  consteval FormatLiteral(const char* text) : text_(text) {}  // NOLINT: literals convert
  const char* Text() const { return text_; }

 private:
  const char* text_;
};

// printf-style output at the cursor. Text arguments are shown as plain text
// (see PlainText).
template <typename... Args>
void PrintFormatted(FormatLiteral format, const Args&... args) {
  std::tuple held{detail::PlainArgument(args)...};
  // The format is a literal by construction (FormatLiteral is consteval), but
  // clang cannot see through the wrapper.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security"
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#endif
  std::apply(
      [format](const auto&... plain) {
        PrintText(detail::Format(format.Text(), detail::CArgument(plain)...));
      },
      held);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
}

}  // namespace doorenv
