#pragma once
// Where the door keeps what it remembers of each callers log: a directory
// of its own, never one of the board's. First `.lkpstate` beside the door's
// configuration file, else $XDG_CACHE_HOME/lookabout (or
// ~/.cache/lookabout); each made mode 0700 and used only when it is this
// user's own and nobody else may write it. One record per log and machine
// (the machine's name is in the record's name: nodes sharing the
// configuration over NFS keep apart). LKP_NO_STATE=1 turns it off.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "door/scan_record.h"

namespace door {

class ScanStateStore {
 public:
  // The store of a door started with this configuration file (a DOS-style
  // path); nothing when the state is turned off or no directory qualifies.
  // Without `make`, only a directory that is already there is taken.
  static std::optional<ScanStateStore> ForDoor(std::string_view configFile, bool make = true);
  // Where ForDoor would look first, and second (for reports).
  static std::string BesideConfig(std::string_view configFile);
  static std::string InUserCache();
  // Where ForDoor would keep the records once it makes them: beside the
  // configuration where that directory will do or can be made, else the
  // user's cache. Nothing is made.
  static std::string WouldKeepIn(std::string_view configFile);
  // True when LKP_NO_STATE asks for no state.
  static bool TurnedOff();

  // A store in the directory (a host path, made when absent unless not
  // `make`); nothing when it does not qualify.
  static std::optional<ScanStateStore> At(const std::string& dir, bool make = true);

  const std::string& Dir() const { return dir_; }

  // The same store, read and never written: its Save does nothing (for
  // lkp --who, which writes nothing anywhere).
  ScanStateStore ReadOnly() const {
    ScanStateStore store = *this;
    store.readOnly_ = true;
    return store;
  }

  // The record's file name for the log (DOS-style path).
  std::string RecordName(std::string_view logPath) const;
  // Nothing when there is none or it is not a whole record of this user's.
  std::optional<ScanRecord> Load(std::string_view logPath) const;
  bool Save(std::string_view logPath, const ScanRecord& record) const;

 private:
  explicit ScanStateStore(std::string dir) : dir_(std::move(dir)) {}
  std::string dir_;
  std::string machine_;
  bool readOnly_ = false;
};

}  // namespace door
