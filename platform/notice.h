#pragma once
// Messages for the sysop that a door gives instead of a session (its usage,
// a missing control file, a critical start-up error), and the lines it logs
// while a session goes on.

#include <string>
#include <string_view>

namespace platform {

// Writes the text to standard output, as always, and a copy to standard
// error, where hosts log what a door complains about: under a socket door
// standard output often goes nowhere. The copy is left out when standard
// error is the same file as standard output (one terminal, one log), so the
// text is never seen twice.
void WriteNotice(std::string_view text);

// One line for the board's log of the door's complaints, on standard error
// only (standard output is the caller's screen): "lkp: " and the text, with
// a line end; control bytes in it are written as \xNN. For what the door
// falls back on or leaves undone while the session goes on.
void WriteLogLine(std::string_view text);

// The text with its control bytes written as \xNN: safe on a terminal and
// in a log, and one line.
std::string ShowControlBytes(std::string_view text);

// True when both descriptors are open on the same file.
bool SameOpenFile(int first, int second);

}  // namespace platform
