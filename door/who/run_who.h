#pragma once
// lkp --who: the board's rows printed for a shell or a web page, read as the
// door reads them but without a caller. No session starts: no drop file is
// looked for, the terminal is not touched and nothing is written anywhere
// but standard output (and standard error for what could not be read).

#include "door/command_line.h"

namespace who {

// 0, or 1 with the reason on standard error when the board cannot be read.
int RunWho(const door::DoorOptions& options);

}  // namespace who
