#include "bbsdata/synchronet/node_message.h"

#include <chrono>
#include <cstdio>

#include "bbsdata/host_files.h"
#include "bbsdata/synchronet/node_file.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

constexpr std::chrono::milliseconds kOpenWait{2000};

}  // namespace

std::string SbbsNodeMessagePath(std::string_view dataDir, int node) {
  char name[32];
  std::snprintf(name, sizeof name, "msgs/n%03u.msg", static_cast<unsigned>(node));
  return Below(dataDir, name);
}

std::string FormatSbbsNodeMessage(const SbbsTexts& texts, int fromNode, std::string_view fromName,
                                  std::string_view text) {
  return SbbsFormat(texts.Get(SbbsText::kNodeMsgFmt),
                    {std::int64_t{fromNode}, std::string(fromName),
                     std::string(text.substr(0, kSbbsNodeMessageText))});
}

bool PutSbbsNodeMessage(const SbbsBoard& board, int node, std::string_view message) {
  if (node < 1 || message.empty()) return false;
  {
    // Compatibility mode with write access is the exclusive whole-file lock
    // the host's deny-all open takes; appending is the host's seek to the end.
    // Never through a link: the message would land wherever it points.
    auto file =
        platform::File::OpenPlain(SbbsNodeMessagePath(board.dataDir, node),
                                  platform::Access::kAppend, platform::Share::kCompat, kOpenWait);
    if (!file || !file->WriteAll(message)) return false;
  }
  SetSbbsNodeMessageBit(board.ctrlDir, node);
  return true;
}

}  // namespace bbsdata
