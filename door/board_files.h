#pragma once
// What the door reads from its current directory before anything else, to
// know where the board's nodes are: LKHOST.CFG and the host's records, or
// LKNODES.CFG and LKACTION.CFG for the DOS board files.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "door/control_files.h"
#include "door/node_source.h"

namespace door {

// A host's node source, or the DOS board's two tables (the node source for
// those needs the board's SYSDAT files, found from BBSDir later).
struct BoardFiles {
  std::unique_ptr<NodeSource> hostSource;
  std::optional<NodeDirTable> nodeDirs;
  std::optional<ActivityTable> activities;
};

// Why the board cannot be read: one or more lines, each with its line end.
struct BoardFilesError {
  std::string message;
};

std::variant<BoardFiles, BoardFilesError> LoadBoardFiles();

}  // namespace door
