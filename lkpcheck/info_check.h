#pragma once
// Which door information (drop) file the door would read, why, and what it
// would take from it.

#include <span>
#include <string>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/session/session.h"
#include "lkpcheck/caller_check.h"
#include "lkpcheck/report.h"

namespace lkpcheck {

// The node the start-up settles on, with where it came from.
doorenv::NodeSource SettleNode(Report& report, doorenv::DoorContext& door);

// Lists what each directory holds of the names, in order, up to the first
// directory that gives a file. Reports nothing about the choice itself.
void ListSearch(Report& report, std::span<const std::string> names, std::string_view bbsDir);

// The start-up's file work on the scratch record: the drop file chosen and
// read, or a local or custom-file session. False when the door would stop
// with its critical error.
// `facts`, when given, receives how the node was settled and whether a drop
// file was read.
bool CheckInfoFile(Report& report, doorenv::DoorContext& door, StartUpFacts* facts = nullptr);

// The fields the session took, the password masked, in a section of
// their own.
void ReportFields(Report& report, const doorenv::DoorContext& door);

// How many lines the file has, read as the door reads a drop file.
int CountInfoLines(std::string_view path);

// The last line a format cannot do without (the file's first line decides
// DOOR.SYS's form); 0 when the format is not known here.
int RequiredLines(std::size_t index, std::string_view path);

}  // namespace lkpcheck
