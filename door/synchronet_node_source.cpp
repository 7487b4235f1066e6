#include "door/synchronet_node_source.h"

#include <algorithm>
#include <limits>

#include "bbsdata/synchronet/node_file.h"
#include "bbsdata/synchronet/node_message.h"
#include "bbsdata/synchronet/node_texts.h"
#include "bbsdata/synchronet/user_names.h"
#include "door/node_status.h"
#include "door/session_ending.h"

namespace door {
namespace {

using bbsdata::SbbsNodeRead;
using bbsdata::SbbsNodeRecord;
using bbsdata::SbbsNodeStatus;
using bbsdata::SbbsStripControl;
using bbsdata::SbbsText;

}  // namespace

std::unique_ptr<SynchronetNodeSource> SynchronetNodeSource::Open(std::string_view ctrlDir,
                                                                 std::string& error) {
  auto board = bbsdata::LoadSbbsBoard(ctrlDir);
  if (!board) {
    error = "There is no readable main.ini in Synchronet's ctrl directory " + std::string(ctrlDir) +
            " (line 2 of your LKHOST.CFG)!";
    return nullptr;
  }
  if (!bbsdata::OpenSbbsNodeFile(board->ctrlDir)) {
    error =
        "Synchronet's node file " + bbsdata::SbbsNodeFilePath(board->ctrlDir) + " cannot be read!";
    return nullptr;
  }
  auto texts = bbsdata::SbbsTexts::Load(board->ctrlDir);
  return std::unique_ptr<SynchronetNodeSource>(
      new SynchronetNodeSource(std::move(*board), std::move(texts)));
}

std::int16_t SynchronetNodeSource::NodeCount() const {
  return static_cast<std::int16_t>(
      std::min<int>(board_.NodeCount(), std::numeric_limits<std::int16_t>::max()));
}

std::optional<SbbsNodeRecord> SynchronetNodeSource::Record(int node) const {
  auto file = bbsdata::OpenSbbsNodeFile(board_.ctrlDir);
  if (file) {
    const auto reading = bbsdata::ReadSbbsNodeRecord(*file, node, SessionEnding);
    switch (reading.result) {
      case SbbsNodeRead::kRead:
        return reading.record;
      case SbbsNodeRead::kBeyondFile:
        return SbbsNodeRecord{};  // the host reads it as waiting
      case SbbsNodeRead::kUnreadable:
        break;
    }
  }
  unread_.Note(node, bbsdata::SbbsNodeFilePath(board_.ctrlDir));
  return std::nullopt;
}

std::string SynchronetNodeSource::ShownName(const SbbsNodeRecord& record) const {
  if (record.Has(bbsdata::kSbbsNodeAnonymous)) return texts_.Get(SbbsText::kUnknownUser);
  return bbsdata::SbbsUserName(board_.dataDir, record.UserOn(), SessionEnding);
}

namespace {

// The states --who names, in the short words lkp(1) lists.
std::string_view SynchronetStateWord(SbbsNodeStatus status) {
  switch (status) {
    case SbbsNodeStatus::kWaiting:
    case SbbsNodeStatus::kQuiet:  // hidden from callers who are not sysops
      return "waiting";
    case SbbsNodeStatus::kInUse:
      return "online";
    case SbbsNodeStatus::kLogon:
      return "logon";
    case SbbsNodeStatus::kNewUser:
      return "newuser";
    case SbbsNodeStatus::kOffline:
      return "offline";
    case SbbsNodeStatus::kNetting:
      return "networking";
    case SbbsNodeStatus::kEventWaiting:
    case SbbsNodeStatus::kEventRunning:
    case SbbsNodeStatus::kEventLimbo:
      return "event";
    case SbbsNodeStatus::kLogout:
      return "logout";
  }
  return "unknown";
}

}  // namespace

std::optional<StatedRow> SynchronetNodeSource::Row(int node) {
  const auto record = Record(node);
  if (!record) return std::nullopt;
  const std::string state(SynchronetStateWord(record->Status()));
  switch (record->Status()) {
    case SbbsNodeStatus::kWaiting:
    case SbbsNodeStatus::kQuiet:
      return StatedRow{state, std::string(kWaitingForCall)};
    case SbbsNodeStatus::kInUse:
      return StatedRow{state, CallerStatusLine(SbbsStripControl(ShownName(*record)),
                                               SbbsStripControl(bbsdata::SbbsNodeActivity(
                                                   board_, texts_, *record, node, SessionEnding)))};
    default:
      return StatedRow{state, CallerStatusLine({}, SbbsStripControl(bbsdata::SbbsNodeStatusText(
                                                       texts_, *record, ShownName(*record))))};
  }
}

std::string SynchronetNodeSource::StatusLine(int node) {
  // A record that could not be read whole says nothing rather than
  // something wrong.
  return ReadStatusLine(node).value_or(CallerStatusLine({}, {}));
}

std::optional<std::string> SynchronetNodeSource::ReadStatusLine(int node) {
  auto row = Row(node);
  if (!row) return std::nullopt;
  return std::move(row->line);
}

std::vector<StatedRow> SynchronetNodeSource::StatedRows(int count) {
  std::vector<StatedRow> rows;
  for (int node = 1; node <= count; ++node) {
    auto row = Row(node);
    rows.push_back(row ? std::move(*row) : StatedRow{"unknown", CallerStatusLine({}, {})});
  }
  return rows;
}

std::string SynchronetNodeSource::NotInUse(int node) const {
  return SbbsStripControl(
      bbsdata::SbbsFormat(texts_.Get(SbbsText::kNodeNotInUse), {std::int64_t{node}}));
}

std::optional<std::string> SynchronetNodeSource::RefuseBeyondCount(int node) {
  // The host reads no node past its count, so it is not in use.
  return NotInUse(node);
}

std::optional<std::string> SynchronetNodeSource::RefusePage(int node) {
  // As the host's own message command (exec/privatemsg.js) refuses the
  // caller's own node.
  if (node == caller_.node) return SbbsStripControl(texts_.Get(SbbsText::kNoNeedToSendMsgToSelf));
  const auto record = Record(node);
  // As the host's own message command: only a node in use (QUIET ones are
  // hidden) with a user on it, and not one whose caller turned paging off.
  if (!record || record->Status() != SbbsNodeStatus::kInUse || record->UserOn() == 0) {
    return NotInUse(node);
  }
  if (record->Has(bbsdata::kSbbsNodePagingOff)) {
    return SbbsStripControl(
        bbsdata::SbbsFormat(texts_.Get(SbbsText::kCantPageNode), {ShownName(*record)}));
  }
  return std::nullopt;
}

std::string SynchronetNodeSource::SenderName() const {
  // Signed as the host signs its own messages: the alias of the user on our
  // node, or UNKNOWN USER for an anonymous one.
  if (const auto own = Record(caller_.node); own && own->InUse() && own->UserOn() != 0) {
    std::string name = ShownName(*own);
    if (!name.empty()) return SbbsStripControl(name);
  }
  return SbbsStripControl(!caller_.alias.empty() ? caller_.alias : caller_.userName);
}

PageOutcome SynchronetNodeSource::DeliverPage(int node, std::string_view message) {
  if (auto refusal = RefusePage(node)) return {false, *refusal};
  const std::string text =
      bbsdata::FormatSbbsNodeMessage(texts_, caller_.node, SenderName(), message);
  switch (bbsdata::PutSbbsNodeMessage(board_, node, text)) {
    case bbsdata::SbbsMessageLeft::kLeft:
      return {true, {}};
    case bbsdata::SbbsMessageLeft::kNodeNotTold:
      // Taken back: the node would not have looked for it.
      return {false, "Node " + std::to_string(node) + " could not be told of the message."};
    case bbsdata::SbbsMessageLeft::kNotWritten:
      break;
  }
  return {false, "The message could not be left for node " + std::to_string(node) + "."};
}

}  // namespace door
