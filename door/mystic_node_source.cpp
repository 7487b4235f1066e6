#include "door/mystic_node_source.h"

#include "bbsdata/mystic/node_message.h"
#include "bbsdata/mystic/pipe_codes.h"
#include "door/node_status.h"

namespace door {
namespace {

using bbsdata::MysticChatRead;
using bbsdata::MysticMessageField;

}  // namespace

bool MysticShowsCaller(const bbsdata::MysticChatReading& reading) {
  return reading.result == MysticChatRead::kRead && reading.chat.Active() &&
         !reading.chat.Invisible();
}

std::unique_ptr<MysticNodeSource> MysticNodeSource::Open(std::string_view rootDir,
                                                         std::string& error) {
  auto read = bbsdata::LoadMysticBoard(rootDir);
  if (!read.board) {
    error = bbsdata::MysticBoardProblemText(read, rootDir);
    return nullptr;
  }
  return std::unique_ptr<MysticNodeSource>(new MysticNodeSource(std::move(*read.board)));
}

std::string MysticNodeSource::StatusLine(int node) {
  // A record that could not be read whole says nothing rather than
  // something wrong.
  return ReadStatusLine(node).value_or(CallerStatusLine({}, {}));
}

std::optional<std::string> MysticNodeSource::ReadStatusLine(int node) {
  const auto reading = bbsdata::ReadMysticChat(board_, node);
  if (reading.result == MysticChatRead::kUnreadable) return std::nullopt;
  // No file, a record left inactive, and an invisible caller (whom only a
  // sysop's access sees on Mystic's own list) are a node waiting for a call.
  if (!MysticShowsCaller(reading)) return std::string(kWaitingForCall);
  return CallerStatusLine(bbsdata::MysticStripPipes(reading.chat.Name()),
                          bbsdata::MysticStripPipes(reading.chat.Action()));
}

std::optional<std::string> MysticNodeSource::RefusePage(int node) {
  // Mystic's message command would send to the caller's own node; its chat
  // pager refuses that node with this line, and so does the door.
  if (node == caller_.node) return std::string(kMysticOwnNode);
  const auto reading = bbsdata::ReadMysticChat(board_, node);
  // Mystic sends nothing, silently, to a node without a chat file; an
  // invisible caller is refused as nobody, as the screen shows nobody.
  if (!MysticShowsCaller(reading)) return std::string(kMysticNobodyOn);
  // In multi-node chat Mystic marks the node unavailable, and its chat
  // reader would drop a user message unseen.
  if (!reading.chat.Available() || reading.chat.InChat()) return std::string(kMysticUnavailable);
  return std::nullopt;
}

std::string MysticNodeSource::SenderName() const {
  // Signed as Mystic signs its own: the handle on the caller's node.
  if (const auto own = bbsdata::ReadMysticChat(board_, caller_.node);
      own.result == MysticChatRead::kRead && own.chat.Active() && !own.chat.Name().empty()) {
    return own.chat.Name();
  }
  return !caller_.alias.empty() ? caller_.alias : caller_.userName;
}

PageOutcome MysticNodeSource::DeliverPage(int node, std::string_view message) {
  if (auto refusal = RefusePage(node)) return {false, *refusal};
  const auto target = bbsdata::ReadMysticChat(board_, node);
  bbsdata::MysticNodeMessage sent;
  sent.SetNumber(MysticMessageField::kFromNode, static_cast<std::uint32_t>(caller_.node & 0xFF));
  sent.SetText(MysticMessageField::kFromWho, bbsdata::MysticPlainName(SenderName()));
  sent.SetText(MysticMessageField::kToWho, bbsdata::MysticPlainName(target.chat.Name()));
  sent.SetText(MysticMessageField::kMessage, bbsdata::MysticLiteralText(message));
  sent.SetNumber(MysticMessageField::kMsgType, bbsdata::kMysticUserMessage);
  sent.SetNumber(MysticMessageField::kRoom, 0);
  if (!bbsdata::SendMysticNodeMessage(board_, node, sent)) {
    return {false, "The message could not be left for node " + std::to_string(node) + "."};
  }
  return {true, {}};
}

}  // namespace door
