#pragma once
// Mistakes around the drop file that the door itself cannot see: a file left
// from an earlier call winning the search, a node that disagrees with the
// drop file's, another node's DORINFOn.DEF where this node's was looked for,
// a file the door's user cannot write back, and a DOOR32.SYS handle that
// hands no socket over.

#include <cstddef>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "doorenv/context/door_context.h"
#include "doorenv/session/session.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// A drop file older than this was hardly written for the present call.
constexpr std::time_t kStaleDropFileSeconds = 3 * 60 * 60;

// The file chosen (InfoFilePath) against the clock and against the newest
// file of the names in every other directory of the search, also those not
// searched because an earlier one won.
void CheckStaleDropFile(Report& report, const doorenv::DoorContext& door,
                        std::span<const std::string> names, std::time_t now);

// After the read: the node the start-up settled on (and where from) against
// the node the drop file's node line gave.
void CheckNodeAgreement(Report& report, const doorenv::DoorContext& door,
                        doorenv::NodeSource settledFrom, int settledNode, std::size_t index);

// The line of the drop file's format (by its index) that names the node, 0
// when it has none.
int NodeLine(std::size_t index);

// When no drop file was found: the fix, worded for what the directories
// searched do hold (another node's DORINFOn.DEF, nothing at all).
std::string NoDropFileFix(const doorenv::DoorContext& door, doorenv::NodeSource settledFrom);

// Whether the door's user can write back what the exit rewrites (the drop
// file or EXITINFO.BBS) and its directory.
void CheckWriteBack(Report& report, const doorenv::DoorContext& door);

// DOOR32.SYS's comm type and handle, and what the door makes of them.
void CheckDoor32Handle(Report& report, const doorenv::DoorContext& door);

}  // namespace lkpcheck
