#include "bbsdata/synchronet/node_message.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "bbsdata/host_files.h"
#include "bbsdata/synchronet/node_file.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

constexpr std::chrono::milliseconds kOpenWait{2000};
constexpr int kOpenTries = 3;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string SbbsNodeMessagePath(std::string_view dataDir, int node) {
  char name[32];
  std::snprintf(name, sizeof name, "msgs/n%03u.msg", static_cast<unsigned>(node));
  return Below(dataDir, name);
}

std::string SbbsPlainMessageText(std::string_view text) {
  const std::string plain = SbbsStripControl(text);
  std::string out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    out += plain[i];
    if (plain[i] != '@') continue;
    // As the host's show_atcode() takes a code: up to the next '@', no
    // blank in it, not starting with a digit.
    const std::size_t close = plain.find('@', i + 1);
    if (close == std::string::npos) continue;
    const std::string_view body = std::string_view(plain).substr(i + 1, close - i - 1);
    if (!body.empty() && IsDigit(body.front())) continue;
    if (body.find_first_of(" \t\r\n") != std::string_view::npos) continue;
    out += "\1+\1-";
  }
  return out;
}

std::string FormatSbbsNodeMessage(const SbbsTexts& texts, int fromNode, std::string_view fromName,
                                  std::string_view text) {
  // Cut before the codes go in, so that the cut never splits one.
  const std::string plain = SbbsStripControl(text);
  return SbbsFormat(
      texts.Get(SbbsText::kNodeMsgFmt),
      {std::int64_t{fromNode}, SbbsPlainMessageText(fromName),
       SbbsPlainMessageText(std::string_view(plain).substr(0, kSbbsNodeMessageText))});
}

SbbsMessageLeft PutSbbsNodeMessage(const SbbsBoard& board, int node, std::string_view message) {
  if (node < 1 || message.empty()) return SbbsMessageLeft::kNotWritten;
  const std::string path = SbbsNodeMessagePath(board.dataDir, node);
  // Compatibility mode with write access is the exclusive whole-file lock
  // the host's deny-all open takes; appending is the host's seek to the end.
  // Never through a link: the message would land wherever it points.
  bool created = false;
  std::optional<platform::File> file;
  for (int tries = 0; tries < kOpenTries && !file; ++tries) {
    file = platform::File::OpenPlain(path, platform::Access::kAppend, platform::Share::kCompat,
                                     kOpenWait, &created);
    if (!file) return SbbsMessageLeft::kNotWritten;
    // A node removes its file when it starts: one that went while we
    // waited for its lock would take the message with it.
    if (!file->IsNamedBy(path)) file.reset();
  }
  if (!file) return SbbsMessageLeft::kNotWritten;
  const auto before = file->Size();
  if (!before) return SbbsMessageLeft::kNotWritten;
  const bool written = file->WriteAll(message);
  // Still under the file's lock, so the node cannot read the message
  // before it is taken back.
  if (written && SetSbbsNodeMessageBit(board.ctrlDir, node)) return SbbsMessageLeft::kLeft;
  file->Truncate(*before);
  if (created && *before == 0 && file->IsNamedBy(path)) platform::RemoveFile(path);
  return written ? SbbsMessageLeft::kNodeNotTold : SbbsMessageLeft::kNotWritten;
}

}  // namespace bbsdata
