#include "door/wwiv_node_source.h"

#include <ctime>

#include "bbsdata/wwiv/chain_list.h"
#include "bbsdata/wwiv/instance_file.h"
#include "bbsdata/wwiv/instance_message.h"
#include "bbsdata/wwiv/location_text.h"
#include "bbsdata/wwiv/user_list.h"
#include "door/node_status.h"

namespace door {
namespace {

using bbsdata::WwivInstanceRead;
using bbsdata::WwivInstanceRecord;

}  // namespace

bool WwivShowsCaller(const WwivInstanceRecord& record) {
  return record.Online() && !record.Invisible();
}

std::unique_ptr<WwivNodeSource> WwivNodeSource::Open(std::string_view rootDir, std::string& error) {
  auto board = bbsdata::LoadWwivBoard(rootDir);
  if (!board) {
    error = "There is no readable WWIV config.json in " + std::string(rootDir) +
            " (line 2 of your LKHOST.CFG)!";
    return nullptr;
  }
  if (!bbsdata::CanReadWwivInstances(board->dataDir)) {
    error = "WWIV's instance file " + bbsdata::WwivInstanceFilePath(board->dataDir) +
            " cannot be read!";
    return nullptr;
  }
  return std::unique_ptr<WwivNodeSource>(new WwivNodeSource(std::move(*board)));
}

std::int16_t WwivNodeSource::NodeCount() const {
  return static_cast<std::int16_t>(bbsdata::WwivInstanceCount(board_.dataDir).value_or(0));
}

std::optional<WwivInstanceRecord> WwivNodeSource::Record(int instance) const {
  const auto reading = bbsdata::ReadWwivInstance(board_.dataDir, instance);
  switch (reading.result) {
    case WwivInstanceRead::kRead:
      return reading.record;
    case WwivInstanceRead::kBeyondFile:
      return WwivInstanceRecord{};  // nobody on-line
    case WwivInstanceRead::kUnreadable:
      break;
  }
  unread_.Note(instance, bbsdata::WwivInstanceFilePath(board_.dataDir));
  return std::nullopt;
}

std::string WwivNodeSource::ShownName(const WwivInstanceRecord& record) const {
  return bbsdata::WwivProperName(bbsdata::WwivUserHandle(board_.dataDir, record.User()));
}

std::string WwivNodeSource::StatusLine(int node) {
  // A record that could not be read whole says nothing rather than
  // something wrong.
  return ReadStatusLine(node).value_or(CallerStatusLine({}, {}));
}

std::optional<std::string> WwivNodeSource::ReadStatusLine(int node) {
  const auto record = Record(node);
  if (!record) return std::nullopt;
  // An instance without a caller is marked DOWN ("Offline"), not waiting:
  // for the screen both are a node waiting for a call.
  if (!WwivShowsCaller(*record)) return std::string(kWaitingForCall);
  return CallerStatusLine(ShownName(*record), bbsdata::WwivLocationText(board_.dataDir, *record));
}

std::optional<std::string> WwivNodeSource::RefusePage(int node) {
  // As WWIV's own pager (bbs/chat.cpp): not the caller's own instance, and
  // any other with a caller on-line (its "available for messages" flag is
  // almost never set, so it is no test).
  if (node == caller_.node) return "Cannot page the instance you are on.";
  if (const auto record = Record(node); record && WwivShowsCaller(*record)) return std::nullopt;
  return "There is no user on instance " + std::to_string(node) + ".";
}

std::optional<std::string> WwivNodeSource::RefuseBeyondCount(int node) {
  // WWIV's pager asks again for a number from 1 to the instance count.
  return "There is no instance " + std::to_string(node) + " on this board (1-" +
         std::to_string(NodeCount()) + ").";
}

std::optional<bool> WwivNodeSource::HandsOverSocket(int node) {
  const auto record = Record(node);
  if (!record || !record->Online() || record->Loc() != bbsdata::kWwivLocChains) return std::nullopt;
  const auto json = bbsdata::ReadWwivFile(bbsdata::WwivChainsPath(board_.dataDir));
  const auto chains = json ? bbsdata::WwivChains(*json) : std::nullopt;
  const int chain = record->SubLoc();  // counted from 1
  if (!chains || chain < 1 || chain > static_cast<int>(chains->size())) return std::nullopt;
  return (*chains)[static_cast<std::size_t>(chain - 1)].execMode == bbsdata::WwivExecMode::kSocket;
}

PageOutcome WwivNodeSource::DeliverPage(int node, std::string_view message) {
  if (auto refusal = RefusePage(node)) return {false, *refusal};
  bbsdata::WwivInstanceMessage sent;
  sent.fromInstance = caller_.node;
  sent.destInstance = node;
  sent.daten = static_cast<std::int64_t>(std::time(nullptr));
  std::string sender;
  if (const auto own = Record(caller_.node); own && own->Online() && own->User() != 0) {
    sent.fromUser = own->User();
    sender = ShownName(*own);
  }
  if (sent.fromUser == 0) sent.fromUser = caller_.userNumber;
  if (sender.empty()) sender = !caller_.alias.empty() ? caller_.alias : caller_.userName;
  // WWIV shows a "user" message as it stands, so it names its sender, as
  // WWIV's own pages do.
  sent.message = sender + " says: " + std::string(message);
  if (!bbsdata::SendWwivInstanceMessage(board_.ScratchDir(node), sent)) {
    return {false, "The message could not be left for instance " + std::to_string(node) + "."};
  }
  return {true, {}};
}

}  // namespace door
