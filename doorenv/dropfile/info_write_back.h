#pragma once
// Writing a text door information file back at exit, by the rows it was
// read by: each row's write form gives its line, either a kept SavedLines
// slot (written exactly as kept) or a session field with its printf format.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"
#include "doorenv/dropfile/info_layout.h"
#include "platform/replace_file.h"

namespace doorenv {

// The text one row writes by its write form; an empty slot writes nothing.
std::string WriteLine(const LayoutRow& row, const DoorContext& door);

// The file's new contents by the rows, each line end written as CR LF.
std::string WriteLayout(std::span<const LayoutRow> rows, const DoorContext& door);

// The rows of the formats that are written back (their read layouts).
std::span<const LayoutRow> DoorSysWriteTable();       // 52 lines
std::span<const LayoutRow> DoorSysShortWriteTable();  // 5 lines
std::span<const LayoutRow> SfdoorsDatWriteTable();    // 33 lines, the last only when kept
std::span<const LayoutRow> ChainTxtWriteTable();      // 30 lines

// The rows written back for an InfoFileKind; nothing for the kinds that are
// not rewritten (DORINFOn.DEF, CALLINFO.BBS, a custom file, a local session,
// EXITINFO.BBS).
std::optional<std::span<const LayoutRow>> WriteTableOfKind(std::uint8_t kind);

// What the write-back did: true when the file was written; otherwise, for
// a kind that is rewritten, why not, for the board's log.
struct WriteBackResult {
  bool written = false;
  std::string failure;
  explicit operator bool() const { return written; }
};

// Replaces InfoFilePath with the rows' text for the session's kind. Nothing
// is written for a kind that is not rewritten, a file that is there but
// cannot be opened for writing or stays locked by another program (on
// another machine, say) past a short wait, or a failed replacement (the old
// file is then left whole).
WriteBackResult RewriteInfoFile(const DoorContext& door, const platform::WriteCall& write = {});

// Removes copies of the file a write-back killed half-way left beside it,
// for the kinds that are written back: at start-up, so that no copy with a
// caller's password outlives the next session.
void RemoveWriteBackLeftovers(const DoorContext& door);

// The line the board's log gets (through WriteLogLine) when the write-back
// left the file as it was; empty when there is nothing to say.
std::string WriteBackNotice(const DoorContext& door, const WriteBackResult& result);

}  // namespace doorenv
