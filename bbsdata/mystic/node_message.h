#pragma once
// Mystic's node messages: SystemPath/temp<N>/chat.tmp holds the NodeMsgRec
// records waiting for node n, appended by the sender. The node takes the
// first one while it waits for a key (not while a door runs) and moves the
// rest down; on Linux nobody locks the file.

#include "bbsdata/mystic/mystic_board.h"
#include "bbsdata/mystic/mystic_records.h"

namespace bbsdata {

// Appends the message to node n's chat.tmp in one write, creating the file
// (as the host does) but never the node's temp directory, and never through
// a link. False when it could not be written whole.
bool SendMysticNodeMessage(const MysticBoard& board, int node, const MysticNodeMessage& message);

}  // namespace bbsdata
