#pragma once
// A Mystic BBS board's own records as the node source: each node's
// chat<N>.dat read live, and pages left as Mystic's own node messages in
// the target's chat.tmp.

#include <memory>
#include <string>

#include "bbsdata/mystic/chat_file.h"
#include "bbsdata/mystic/mystic_board.h"
#include "door/node_source.h"

namespace door {

class MysticNodeSource : public NodeSource {
 public:
  // Nothing, with the reason in `error`, when the root holds no readable
  // mystic.dat of the one layout the door knows.
  static std::unique_ptr<MysticNodeSource> Open(std::string_view rootDir, std::string& error);

  void SetCaller(const Caller& caller) override { caller_ = caller; }
  std::int16_t NodeCount() const override { return static_cast<std::int16_t>(board_.nodeCount); }
  std::string SystemName() const override { return board_.name; }
  std::optional<std::string> TakePendingPage() override { return std::nullopt; }
  std::string StatusLine(int node) override;
  std::optional<std::string> ReadStatusLine(int node) override;
  std::optional<std::string> RefusePage(int node) override;
  PageOutcome DeliverPage(int node, std::string_view message) override;

  const bbsdata::MysticBoard& Board() const { return board_; }

 private:
  explicit MysticNodeSource(bbsdata::MysticBoard board) : board_(std::move(board)) {}

  std::string SenderName() const;

  bbsdata::MysticBoard board_;
  Caller caller_;
};

// Whether a caller who may not see invisible users sees someone on the
// node: a record that is active and not invisible.
bool MysticShowsCaller(const bbsdata::MysticChatReading& reading);

// Mystic's own lines for a node message it will not send.
inline constexpr std::string_view kMysticNobodyOn = "No one is logged in on that node!";
inline constexpr std::string_view kMysticUnavailable = "Sorry, this user is marked as unavailable.";
inline constexpr std::string_view kMysticOwnNode = "That user is marked unavailable.";

}  // namespace door
