#pragma once
// Links and special files where the door reads or writes a file: what the
// door does with each, and what the sysop should do.

#include <string_view>

#include "lkpcheck/report.h"

namespace lkpcheck {

// A symbolic link, a file with other names, a FIFO, device, socket or
// directory in a drop file's place (DOOR.SYS, EXITINFO.BBS, ...) is named as
// a warning. True when there was one.
bool WarnOddDropFile(Report& report, std::string_view path);

// Anything but a plain file of its own as a page file is named as a warning:
// the door leaves it alone, so pages for that node are not delivered. True
// when there was one; its contents are then not looked at.
bool WarnOddPageFile(Report& report, std::string_view path, int node);

}  // namespace lkpcheck
