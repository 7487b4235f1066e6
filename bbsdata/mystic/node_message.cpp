#include "bbsdata/mystic/node_message.h"

#include <chrono>
#include <optional>

#include "platform/share_file.h"

namespace bbsdata {
namespace {

// Keeps our own copies of the door apart; Mystic takes no lock.
constexpr std::chrono::milliseconds kAppendWait{2000};
constexpr int kOpenTries = 3;

}  // namespace

bool SendMysticNodeMessage(const MysticBoard& board, int node, const MysticNodeMessage& message) {
  if (node < 1) return false;
  const std::string path = board.MessagePath(node);
  std::optional<platform::File> file;
  for (int tries = 0; tries < kOpenTries && !file; ++tries) {
    file = platform::File::OpenPlain(path, platform::Access::kAppend, platform::Share::kCompat,
                                     kAppendWait);
    if (!file) return false;
    // Mystic empties a node's temp directory when the node starts and ends,
    // and its chat reader erases the file: a file removed meanwhile would
    // take the message with it.
    if (!file->IsNamedBy(path)) file.reset();
  }
  return file && file->WriteAll(EncodeMysticNodeMessage(message));
}

}  // namespace bbsdata
