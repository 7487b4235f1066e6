/*
 * Chooses the directory for the scan records and reads and writes them there. ForDoor tries the
 * place beside the configuration, then the user cache; both go through At, which gives a store
 * only when platform::OwnDirectory accepts the directory. Load and Save derive the same file name
 * from the resolved log path, and Load passes the bytes to DecodeScanRecord, so a damaged record
 * counts as none.
 */
#include "door/scan_state.h"

#include <unistd.h>

#include <cstdio>

#include "platform/environment.h"
#include "platform/file_info.h"
#include "platform/own_files.h"

namespace door {

bool ScanStateStore::TurnedOff() {
  const auto off = platform::GetEnv("LKP_NO_STATE");
  // Unset, empty and "0" leave the state on; another value, even "no", turns it off.
  return off && !off->empty() && *off != "0";
}

std::string ScanStateStore::BesideConfig(std::string_view configFile) {
  if (configFile.empty()) return platform::ResolvedPath(".") + "/.lkpstate";
  const std::string config = platform::ResolvedPath(configFile);
  const std::size_t slash = config.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : config.substr(0, slash);
  // The root becomes an empty string here, so /LKP.CFG gives /.lkpstate and not //.lkpstate.
  return (dir == "/" ? "" : dir) + "/.lkpstate";
}

std::string ScanStateStore::InUserCache() {
  // A relative path is passed over, as it would depend on the directory the door was started in.
  if (const auto cache = platform::GetEnv("XDG_CACHE_HOME"); cache && cache->starts_with('/')) {
    return *cache + "/lookabout";
  }
  if (const auto home = platform::GetEnv("HOME"); home && home->starts_with('/')) {
    return *home + "/.cache/lookabout";
  }
  // Empty means there is no cache directory; At turns it down.
  return {};
}

namespace {

// Whether platform::OwnDirectory would give this directory, without making it.
bool CouldBeOwnDirectory(const std::string& dir) {
  if (dir.empty() || platform::OwnDirectoryProblem(dir)) return false;
  if (platform::TypeOf(dir) == platform::FileType::kDirectory) return true;
  // For /.lkpstate the parent comes out empty, which stands for the root in the access check.
  const std::string parent = dir.substr(0, dir.find_last_of('/'));
  return ::access(parent.empty() ? "/" : parent.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string ScanStateStore::WouldKeepIn(std::string_view configFile) {
  const std::string beside = BesideConfig(configFile);
  return CouldBeOwnDirectory(beside) ? beside : InUserCache();
}

std::optional<ScanStateStore> ScanStateStore::At(const std::string& dir, bool make) {
  if (dir.empty()) return std::nullopt;
  // Has to come before OwnDirectory, which would make the missing directory.
  if (!make && platform::TypeOf(dir) != platform::FileType::kDirectory) return std::nullopt;
  const auto own = platform::OwnDirectory(dir);
  if (!own) return std::nullopt;
  ScanStateStore store(*own);
  store.machine_ = platform::MachineName();
  return store;
}

std::optional<ScanStateStore> ScanStateStore::ForDoor(std::string_view configFile, bool make) {
  if (TurnedOff()) return std::nullopt;
  if (auto beside = At(BesideConfig(configFile), make)) return beside;
  return At(InUserCache(), make);
}

std::string ScanStateStore::RecordName(std::string_view logPath) const {
  // Sixteen hex digits and the closing zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(HashBytes(platform::ResolvedPath(logPath))));
  return machine_ + "-" + hash + ".scan";
}

std::optional<ScanRecord> ScanStateStore::Load(std::string_view logPath) const {
  const auto bytes = platform::ReadOwnFile(dir_ + "/" + RecordName(logPath), kScanRecordMaxBytes);
  if (!bytes) return std::nullopt;
  return DecodeScanRecord(*bytes);
}

bool ScanStateStore::Save(std::string_view logPath, const ScanRecord& record) const {
  if (readOnly_) return false;
  return platform::WriteOwnFile(dir_, RecordName(logPath), EncodeScanRecord(record));
}

}  // namespace door
