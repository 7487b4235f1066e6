#include "bbsdata/mystic/node_message.h"

#include <chrono>

#include "platform/share_file.h"

namespace bbsdata {
namespace {

// Keeps our own copies of the door apart; Mystic takes no lock.
constexpr std::chrono::milliseconds kAppendWait{2000};

}  // namespace

bool SendMysticNodeMessage(const MysticBoard& board, int node, const MysticNodeMessage& message) {
  if (node < 1) return false;
  auto file = platform::File::OpenPlain(board.MessagePath(node), platform::Access::kAppend,
                                        platform::Share::kCompat, kAppendWait);
  return file && file->WriteAll(EncodeMysticNodeMessage(message));
}

}  // namespace bbsdata
