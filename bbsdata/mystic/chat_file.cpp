/*
 * Reads a node's chat record without a lock by accepting only what two reads, 2 ms apart, agree
 * on. Each new try opens the file afresh; a missing file ends the tries at once, and running out
 * of them gives the default kUnreadable.
 */
#include "bbsdata/mystic/chat_file.h"

#include <chrono>
#include <thread>

#include "platform/file_info.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

using std::chrono::milliseconds;

constexpr int kReadAttempts = 10;  // the host rewrites the file in microseconds
constexpr milliseconds kRetryPause{2};
constexpr milliseconds kSteadyGap{2};

bool ReadRecord(const platform::File& file, std::string& bytes) {
  // A short read counts as failure, which catches a file just emptied.
  return file.ReadAt(0, bytes) == static_cast<std::ptrdiff_t>(bytes.size());
}

}  // namespace

MysticChatReading ReadMysticChat(const MysticBoard& board, int node) {
  if (node < 1) return {MysticChatRead::kNoFile, {}};
  const std::string path = board.ChatPath(node);
  // When every try finds an unsteady record, ten gaps and nine pauses of 2 ms add up to at least
  // 38 ms.
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    if (platform::TypeOf(path) == platform::FileType::kNone) return {MysticChatRead::kNoFile, {}};
    auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone);
    if (!file) continue;  // gone or replaced meanwhile; looked at again
    std::string first(kMysticChatBytes, '\0'), second = first;
    bool whole = ReadRecord(*file, first);
    std::this_thread::sleep_for(kSteadyGap);
    whole = whole && ReadRecord(*file, second);
    if (!whole || first != second) continue;
    if (auto chat = DecodeMysticChat(first)) return {MysticChatRead::kRead, *chat};
  }
  return {};
}

}  // namespace bbsdata
