#pragma once
// Messages for the sysop that a door gives instead of a session (its usage,
// a missing control file, a critical start-up error).

#include <string_view>

namespace platform {

// Writes the text to standard output, as always, and a copy to standard
// error, where hosts log what a door complains about: under a socket door
// standard output often goes nowhere. The copy is left out when standard
// error is the same file as standard output (one terminal, one log), so the
// text is never seen twice.
void WriteNotice(std::string_view text);

// Writes one line to standard error alone, where hosts log what a door
// says: for what the door left undone while the caller's session went on.
void WriteLogLine(std::string_view line);

// True when both descriptors are open on the same file.
bool SameOpenFile(int first, int second);

}  // namespace platform
