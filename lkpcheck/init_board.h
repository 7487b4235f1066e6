#pragma once
// lkpcheck --init-board MAINDIR NODES: the board files a host that writes
// none of them leaves the sysop to make: SYSDAT2.DAT naming the main
// directory, SYSDAT1.DAT with the node count, and the node directories with
// the shared page directory.

#include <string>
#include <string_view>

namespace lkpcheck {

struct InitBoardResult {
  int status = 0;  // 0 written, 1 refused (nothing written), 2 usage
  std::string text;
};

// Makes MAINDIR (and its parents) when missing and writes into it:
//   SYSDAT2.DAT      81 bytes, MAINDIR's absolute path with a final "/", NUL-ended
//   SYSDAT1.DAT      256 bytes, NODES at offset 95 (16 bits, little-endian)
//   nodeK/NWORK/     for K = 1 to NODES (at most 8): where node K's callers log goes
//   node1/MWORK/     the page files, shared by every node
// Refuses, writing nothing, when SYSDAT1.DAT or SYSDAT2.DAT is there already
// (in any letter case), MAINDIR is no directory, its path does not fit
// SYSDAT2.DAT, or something other than a directory has the name of one of
// the directories: every name is checked before anything is written.
// Existing directories are kept as they are. `rootWithoutAs`: run as root
// with no --as, so the board is root's; the text says so and how to give it
// to the board's user.
InitBoardResult InitBoard(std::string_view mainDir, std::string_view nodes,
                          bool rootWithoutAs = false);

}  // namespace lkpcheck
