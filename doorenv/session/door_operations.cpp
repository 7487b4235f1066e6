/*
 * Turns the program's calls into ANSI sequences and text on the caller's connection, and its key
 * reads into NextKey calls. Operations that touch the connection call StartSession before they use
 * the record, so whichever comes first starts the session. PlainText and Format only build
 * strings.
 */
#include "doorenv/session/door_operations.h"

#include <cstdarg>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/session/connection.h"
#include "doorenv/session/door_record.h"
#include "doorenv/session/session.h"

namespace doorenv {
namespace {

// PC colour order to ANSI: blue and red, cyan and brown swap places.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kUserClearsScreen = 0x02;

// Kinds whose caller details came from EXITINFO.BBS or a custom file, where
// the caller's own screen-clearing choice is known.
bool KnowsClearingChoice(std::uint8_t kind) {
  return kind == 1 || kind == 2 || kind == 8 || kind == 11 || kind == kCustomFile;
}

}  // namespace

std::string PlainText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Unsigned, so bytes from 0x80 up are kept; as a signed char they would be negative and count
    // as below 0x20.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

std::string detail::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs a copy taken before it.
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return out;
}

// Attribute 0x1E sends ESC[0;1;33;44m: bit 3 adds bold, foreground 6 maps to 3 and background 1 to
// 4. The leading 0 drops bold and blink left from the colour before.
void SetColour(std::uint8_t attribute) {
  StartSession();
  DoorContext& door = Door();
  door.CurrentColour = attribute;
  std::string sgr = "\x1b[0";
  if (attribute & 0x08) sgr += ";1";
  if (attribute & 0x80) sgr += ";5";
  sgr += ";3" + std::to_string(kAnsiColour[attribute & 0x07]);
  sgr += ";4" + std::to_string(kAnsiColour[(attribute >> 4) & 0x07]) + "m";
  Send(door, sgr);
}

void ClearScreen() {
  StartSession();
  DoorContext& door = Door();
  // Skipped only when the caller's choice is known and is off; for other kinds the clear is sent
  // whatever the bit says.
  if (!(door.UserAttributes & kUserClearsScreen) && KnowsClearingChoice(door.InfoFileKind)) return;
  Send(door, "\x1b[2J\x1b[H");
}

void SetCursor(int row, int column) {
  StartSession();
  Send(Door(), "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void PrintText(std::string_view text) {
  StartSession();
  Send(Door(), text);
}

std::string InputString(std::size_t maxLength, std::uint8_t lowest, std::uint8_t highest) {
  return InputString(maxLength, lowest, highest, {});
}

std::string InputString(std::size_t maxLength, std::uint8_t lowest, std::uint8_t highest,
                        const WhileTyping& whileTyping) {
  StartSession();
  DoorContext& door = Door();
  std::string held;
  std::function<void()> idle;
  // Captures held by reference, so each call reports the current count.
  if (whileTyping) idle = [&] { whileTyping(held.size()); };
  while (true) {
    const std::uint8_t key = *NextKey(door, true, idle);
    if (key == '\r') break;
    if (key == '\b') {
      // With nothing held no erase is sent, so a prompt before the input stays intact.
      if (!held.empty()) {
        held.pop_back();
        Send(door, "\b \b");
      }
    } else if (key >= lowest && key <= highest && held.size() < maxLength) {
      held.push_back(static_cast<char>(key));
      Send(door, std::string_view(&held.back(), 1));
    }
  }
  Send(door, "\n\r");
  return held;
}

std::uint8_t GetKey(bool wait) {
  StartSession();
  return NextKey(Door(), wait).value_or(0);
}

}  // namespace doorenv
