#pragma once
// A WWIV board's own records as the node source: instance.dat read live,
// handles from user.lst, locations as WWIV words them, and pages left as
// WWIV's own instance messages.

#include <memory>
#include <string>

#include "bbsdata/wwiv/instance_record.h"
#include "bbsdata/wwiv/wwiv_board.h"
#include "door/host_source.h"
#include "door/node_source.h"

namespace door {

class WwivNodeSource : public NodeSource {
 public:
  // Nothing, with the reason in `error`, when the root holds no readable
  // config.json or the data directory no readable instance.dat.
  static std::unique_ptr<WwivNodeSource> Open(std::string_view rootDir, std::string& error);

  void SetCaller(const Caller& caller) override { caller_ = caller; }
  std::int16_t NodeCount() const override;
  std::string SystemName() const override { return board_.systemName; }
  std::optional<std::string> TakePendingPage() override { return std::nullopt; }
  std::string StatusLine(int node) override;
  std::optional<std::string> ReadStatusLine(int node) override;
  std::optional<std::string> RefusePage(int node) override;
  PageOutcome DeliverPage(int node, std::string_view message) override;
  std::optional<std::string> RefuseBeyondCount(int node) override;
  // From the chain the instance runs (instance.dat's subloc) and its exec
  // mode in chains.json: DOOR32 (Socket) hands the socket over, any other
  // mode does not.
  std::optional<bool> HandsOverSocket(int node) override;

  const bbsdata::WwivBoard& Board() const { return board_; }

 private:
  explicit WwivNodeSource(bbsdata::WwivBoard board) : board_(std::move(board)) {}

  std::optional<bbsdata::WwivInstanceRecord> Record(int instance) const;
  std::string ShownName(const bbsdata::WwivInstanceRecord& record) const;

  bbsdata::WwivBoard board_;
  Caller caller_;
  UnreadRecords unread_;
};

// Whether a caller who is not a sysop sees someone on the instance: on-line
// and not invisible.
bool WwivShowsCaller(const bbsdata::WwivInstanceRecord& record);

}  // namespace door
