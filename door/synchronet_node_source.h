#pragma once
// A Synchronet board's own records as the node source: node.dab read live,
// names from name.dat, the board's texts, and pages left as the host's own
// node messages.

#include <memory>
#include <string>

#include "bbsdata/synchronet/board_texts.h"
#include "bbsdata/synchronet/node_record.h"
#include "bbsdata/synchronet/sbbs_board.h"
#include "door/host_source.h"
#include "door/node_source.h"

namespace door {

class SynchronetNodeSource : public NodeSource {
 public:
  // Nothing, with the reason in `error`, when the ctrl directory holds no
  // readable main.ini or node.dab.
  static std::unique_ptr<SynchronetNodeSource> Open(std::string_view ctrlDir, std::string& error);

  void SetCaller(const Caller& caller) override { caller_ = caller; }
  std::int16_t NodeCount() const override;
  std::string SystemName() const override { return board_.name; }
  std::optional<std::string> TakePendingPage() override { return std::nullopt; }
  std::string StatusLine(int node) override;
  std::vector<StatedRow> StatedRows(int count) override;
  std::optional<std::string> ReadStatusLine(int node) override;
  std::optional<std::string> RefusePage(int node) override;
  PageOutcome DeliverPage(int node, std::string_view message) override;
  std::optional<std::string> RefuseBeyondCount(int node) override;

  const bbsdata::SbbsBoard& Board() const { return board_; }
  const bbsdata::SbbsTexts& Texts() const { return texts_; }

 private:
  SynchronetNodeSource(bbsdata::SbbsBoard board, bbsdata::SbbsTexts texts)
      : board_(std::move(board)), texts_(std::move(texts)) {}

  std::optional<bbsdata::SbbsNodeRecord> Record(int node) const;
  // The row with its state from one reading; nothing when the record could
  // not be read.
  std::optional<StatedRow> Row(int node);
  // The name a caller who is not a sysop sees for the node's user.
  std::string ShownName(const bbsdata::SbbsNodeRecord& record) const;
  std::string SenderName() const;
  std::string NotInUse(int node) const;

  bbsdata::SbbsBoard board_;
  bbsdata::SbbsTexts texts_;
  Caller caller_;
  UnreadRecords unread_;
};

}  // namespace door
