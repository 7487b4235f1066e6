#pragma once
// A node's status in Mystic's DataPath/chat<N>.dat, read while the board
// runs. Mystic takes no lock on it on Linux: it rewrites the file (emptied,
// then written) at every change of what the caller is doing and deletes it
// when the caller leaves.

#include <string>
#include <string_view>

#include "bbsdata/mystic/mystic_board.h"
#include "bbsdata/mystic/mystic_records.h"

namespace bbsdata {

enum class MysticChatRead {
  kRead,        // the record is in `chat`
  kNoFile,      // no chat<N>.dat: nobody is on the node
  kUnreadable,  // the file would not open, or no whole, steady record was read
};

struct MysticChatReading {
  MysticChatRead result = MysticChatRead::kUnreadable;
  MysticChat chat;
};

// Node n's record: taken only when two reads a little apart give the same
// whole record; a short or changing one is read again a bounded number of
// times.
MysticChatReading ReadMysticChat(const MysticBoard& board, int node);

}  // namespace bbsdata
