#include "bbsdata/synchronet/user_names.h"

#include <chrono>

#include "bbsdata/host_files.h"
#include "bbsdata/record_layout.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

constexpr char kEtx = 0x03;
// The host opens the file shared for reading and exclusively for writing a
// name, so a shared open never sees a name half written.
constexpr std::chrono::milliseconds kOpenWait{1000};

}  // namespace

std::string SbbsNameFilePath(std::string_view dataDir) {
  return Below(dataDir, "user/name.dat");
}

std::string SbbsUserName(std::string_view dataDir, int number, const platform::StopCheck& stop) {
  if (number < 1) return {};
  auto file = platform::File::Open(SbbsNameFilePath(dataDir), platform::Access::kRead,
                                   platform::Share::kDenyWrite, kOpenWait, stop);
  if (!file) return {};
  const auto size = file->Size();
  const auto end = static_cast<std::uint64_t>(number) * kSbbsNameRecordBytes;
  if (!size || *size < end) return {};
  std::string alias(kSbbsAliasBytes, kEtx);
  if (file->ReadAt(end - kSbbsNameRecordBytes, alias) !=
      static_cast<std::ptrdiff_t>(kSbbsAliasBytes)) {
    alias.assign(kSbbsAliasBytes, kEtx);
  }
  alias.resize(std::min(alias.find(kEtx), alias.size()));
  if (alias.empty()) return std::string(kSbbsDeletedUser);
  // The host's strings end at a NUL too.
  return FixedFieldText(alias);
}

}  // namespace bbsdata
