#pragma once
// An ENiGMA½ board as the node source, through the Lookabout module that
// runs inside ENiGMA½ (hosts/enigma): rows from the status file it keeps,
// pages left as files it delivers through ENiGMA½'s node message queue.

#include <cstdint>
#include <memory>
#include <string>

#include "bbsdata/enigma/bridge_status.h"
#include "door/node_source.h"

namespace door {

class EnigmaNodeSource : public NodeSource {
 public:
  // Nothing, with the reason in `error`, when the directory holds no
  // status file the door can read. `now` gives seconds since 1970.
  static std::unique_ptr<EnigmaNodeSource> Open(std::string_view dir, std::string& error,
                                                std::int64_t (*now)() = nullptr);

  void SetCaller(const Caller& caller) override { caller_ = caller; }
  std::int16_t NodeCount() const override;
  std::string SystemName() const override { return opened_.status.boardName; }
  std::optional<std::string> TakePendingPage() override { return std::nullopt; }
  std::string StatusLine(int node) override;
  std::vector<std::string> StatusLines(int count) override;
  std::vector<StatedRow> StatedRows(int count) override;
  // One reading too; a status file there but unreadable or damaged this
  // time is rows not read.
  std::optional<std::vector<std::optional<std::string>>> RefreshedStatusLines(int count) override;
  std::optional<std::string> RefusePage(int node) override;
  PageOutcome DeliverPage(int node, std::string_view message) override;

 private:
  EnigmaNodeSource(std::string dir, bbsdata::EnigmaStatusReading opened, std::int64_t (*now)())
      : dir_(std::move(dir)), opened_(std::move(opened)), now_(now) {}

  // The status as it is now; nothing when it cannot be read, or nobody has
  // kept it current (the module is not running): no caller is shown then.
  std::optional<bbsdata::EnigmaStatus> Current() const;

  std::string dir_;
  bbsdata::EnigmaStatusReading opened_;
  std::int64_t (*now_)();
  Caller caller_;
};

// The row of one node's line (nothing: a free node): a node whose caller is
// invisible shows waiting, one not yet logged in only its activity.
std::string EnigmaRow(const bbsdata::EnigmaNode* line);

}  // namespace door
