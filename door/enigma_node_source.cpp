/*
 * Answers for an ENiGMA board from the status file of its Lookabout module, and leaves pages for
 * that module. Open reads the file and keeps the reading, from which NodeCount goes on answering,
 * so the count holds for the whole run; rows and refusals read the file afresh. A file that is
 * missing or stale means free nodes in the rows and a module that is not running for a page. Only
 * a refresh tells an unreadable or damaged file apart from these.
 */
#include "door/enigma_node_source.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "bbsdata/enigma/bridge_page.h"
#include "door/node_status.h"

namespace door {
namespace {

using bbsdata::EnigmaNode;
using bbsdata::EnigmaStatus;
using bbsdata::EnigmaStatusRead;

std::int64_t SystemNow() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string Node(int node) {
  return std::to_string(node);
}

}  // namespace

// A missing line and an invisible caller give the same row, so the list does not give the
// invisible one away. A caller still logging on is shown by activity, without the name.
std::string EnigmaRow(const EnigmaNode* line) {
  if (line == nullptr || !line->visible) return std::string(kWaitingForCall);
  return CallerStatusLine(line->authenticated ? line->userName : "", line->activity);
}

// Gives null with error set for any result but kRead; on success error is left as it was. A null
// now stands for the system clock.
std::unique_ptr<EnigmaNodeSource> EnigmaNodeSource::Open(std::string_view dir, std::string& error,
                                                         std::int64_t (*now)()) {
  auto reading = bbsdata::ReadEnigmaStatus(dir);
  const std::string path = bbsdata::EnigmaStatusPath(dir);
  switch (reading.result) {
    case EnigmaStatusRead::kRead:
      return std::unique_ptr<EnigmaNodeSource>(
          new EnigmaNodeSource(std::string(dir), std::move(reading), now ? now : SystemNow));
    case EnigmaStatusRead::kMissing:
      error = "There is no " + std::string(bbsdata::kEnigmaStatusFile) + " of ENiGMA's Lookabout " +
              "module in " + std::string(dir) + " (line 2 of your LKHOST.CFG)!";
      break;
    case EnigmaStatusRead::kUnreadable:
      error = "The Lookabout module's status file " + path + " cannot be read!";
      break;
    case EnigmaStatusRead::kDamaged:
      error = "The Lookabout module's status file " + path + " is not one this door reads " +
              "(install the module of this door's version)!";
      break;
  }
  return nullptr;
}

// Capped before the cast, as a larger count would not fit the type: 40000 becomes 32767.
std::int16_t EnigmaNodeSource::NodeCount() const {
  return static_cast<std::int16_t>(
      std::min<int>(opened_.status.nodeCount, std::numeric_limits<std::int16_t>::max()));
}

// Reads the file on each call. A failed reading and a stale one both give nothing, so a caller
// that has to tell them apart must do its own reading, as RefreshedStatusLines does.
std::optional<EnigmaStatus> EnigmaNodeSource::Current() const {
  auto reading = bbsdata::ReadEnigmaStatus(dir_);
  if (reading.result != EnigmaStatusRead::kRead) return std::nullopt;
  if (bbsdata::EnigmaStatusIsStale(reading.modified, now_())) return std::nullopt;
  return std::move(reading.status);
}

std::string EnigmaNodeSource::StatusLine(int node) {
  const auto status = Current();
  return EnigmaRow(status ? status->Node(node) : nullptr);
}

// Built from StatedRows, so the plain rows and the stated ones follow the same rules.
std::vector<std::string> EnigmaNodeSource::StatusLines(int count) {
  std::vector<std::string> rows;
  for (StatedRow& row : StatedRows(count)) rows.push_back(std::move(row.line));
  return rows;
}

std::vector<StatedRow> EnigmaNodeSource::StatedRows(int count) {
  // One reading for the whole screen.
  const auto status = Current();
  std::vector<StatedRow> rows;
  for (int node = 1; node <= count; ++node) {
    const EnigmaNode* line = status ? status->Node(node) : nullptr;
    // The same tests as in EnigmaRow, in the same order: an invisible caller is "waiting" here
    // too, or the state would tell what the row hides.
    const char* state = line == nullptr || !line->visible ? "waiting"
                        : line->authenticated             ? "online"
                                                          : "logon";  // not logged on yet
    rows.push_back({state, EnigmaRow(line)});
  }
  return rows;
}

std::optional<std::vector<std::optional<std::string>>> EnigmaNodeSource::RefreshedStatusLines(
    int count) {
  // Not through Current, which would turn a damaged file into rows of free nodes.
  const auto reading = bbsdata::ReadEnigmaStatus(dir_);
  // The rows start without text, which means not read, and go back that way when the file is there
  // but gives nothing usable. This source never answers nullopt for "unchanged"; comparing is left
  // to the caller.
  std::vector<std::optional<std::string>> rows(static_cast<std::size_t>(count));
  if (reading.result == EnigmaStatusRead::kUnreadable ||
      reading.result == EnigmaStatusRead::kDamaged) {
    return rows;
  }
  // Missing or stale: nobody is on, as at start.
  const bool current = reading.result == EnigmaStatusRead::kRead &&
                       !bbsdata::EnigmaStatusIsStale(reading.modified, now_());
  for (int node = 1; node <= count; ++node) {
    rows[static_cast<std::size_t>(node - 1)] =
        EnigmaRow(current ? reading.status.Node(node) : nullptr);
  }
  return rows;
}

std::optional<std::string> EnigmaNodeSource::RefusePage(int node) {
  // Comes first, so it is answered even when the status cannot be read.
  if (node == caller_.node) return "You cannot page your own node.";
  const auto status = Current();
  if (!status) {
    return "The board's Lookabout module is not running.";
  }
  // Whom ENiGMA's own node messages go to: logged on, visible, available.
  // An invisible caller is refused as a free node, so as not to be told.
  const EnigmaNode* line = status->Node(node);
  if (line == nullptr || !line->visible || !line->authenticated) {
    return "Nobody is logged on at node " + Node(node) + ".";
  }
  // Tested last, so it is said only of a caller whom the rows show as logged on.
  if (!line->available) return "The caller on node " + Node(node) + " is not available.";
  return std::nullopt;
}

PageOutcome EnigmaNodeSource::DeliverPage(int node, std::string_view message) {
  // Asked again, because the node's caller may have left or become unavailable while the message
  // was typed. The refusal then becomes the outcome's line.
  if (auto refusal = RefusePage(node)) return {false, *refusal};
  bbsdata::EnigmaPage page;
  page.to = node;
  page.from = caller_.node;
  // The module signs with the name ENiGMA has for the sender's node; this
  // one is for when it has none.
  page.sender = !caller_.alias.empty() ? caller_.alias : caller_.userName;
  page.message = std::string(message);
  // Success means that the page was left for the module, not that anybody has seen it.
  if (!bbsdata::SendEnigmaPage(dir_, page, now_())) {
    return {false, "The message could not be left for node " + Node(node) + "."};
  }
  return {true, {}};
}

}  // namespace door
