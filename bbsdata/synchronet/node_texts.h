#pragma once
// What Synchronet says a node is doing, worked out from its record as the
// host's own node list does, with the board's texts (attribute codes still
// in them).

#include <string>

#include "bbsdata/synchronet/board_texts.h"
#include "bbsdata/synchronet/node_record.h"
#include "bbsdata/synchronet/sbbs_board.h"

namespace bbsdata {

// The activity of a caller on the node (status INUSE or QUIET): the node.exb
// text for a record with the EXT bit, else the action's text; "running" and
// the program's name for an external program (the program named by the
// node's status.ini, else the aux-th of xtrn.ini, else "running external
// program #aux").
std::string SbbsNodeActivity(const SbbsBoard& board, const SbbsTexts& texts,
                             const SbbsNodeRecord& record, int node,
                             const platform::StopCheck& stop = {});

// The status text of a node that has no caller in use: "At login prompt",
// "Offline", "Logging out <name>" and so on. `userName` is the name shown
// for the node's user (used by LOGOUT).
std::string SbbsNodeStatusText(const SbbsTexts& texts, const SbbsNodeRecord& record,
                               const std::string& userName);

}  // namespace bbsdata
