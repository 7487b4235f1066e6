#include "door/door_flow.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/system_locator.h"
#include "bbsdata/user_file.h"
#include "door/activity_matcher.h"
#include "door/control_files.h"
#include "door/node_rows.h"
#include "door/page_file.h"
#include "door/screen_layout.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/context/door_context.h"
#include "doorenv/session/door_config.h"
#include "doorenv/session/door_operations.h"
#include "doorenv/session/door_record.h"

namespace door {
namespace {

using doorenv::ClearScreen;
using doorenv::PrintFormatted;
using doorenv::SetColour;
using doorenv::SetCursor;

constexpr int kRefused = 1;

const std::string kHyphens(59, '-');

void PrintBeforeSession(const char* first, const char* second) {
  std::fputs(first, stdout);
  std::fputs(second, stdout);
  std::fflush(stdout);
}

[[noreturn]] void RefuseWithoutAnsi() {
  PrintFormatted("\n\n\n                                  Sorry!\n\n");
  PrintFormatted("                    This program can is currently only\n");
  PrintFormatted("                    usable if ANSI is ON! Please select\n");
  PrintFormatted("                   'A'NSI toggle from the MAIN menu and\n");
  PrintFormatted("                          try again.....  Thanks!!!\n\n");
  PrintFormatted("                         (Press any key to continue)");
  doorenv::GetKey(true);
  ClearScreen();
  doorenv::ExitDoor(kRefused, false);
}

void DrawFrame(std::string_view systemName, std::int16_t nodeCount) {
  SetColour(kBrightGreen);
  SetCursor(3, 25);
  PrintFormatted("Users currently online at the:");
  SetCursor(4, CentredColumn(systemName));
  SetColour(kYellow);
  PrintFormatted("%s", systemName);
  SetColour(kBrightCyan);
  SetCursor(6, 10);
  PrintFormatted("Node       User Name             Location");
  SetCursor(7, 10);
  PrintFormatted("%s", kHyphens);
  if (const int row = nodeCount + 10; OnScreen(row)) {
    SetCursor(row, 10);
    PrintFormatted("%s", kHyphens);
  }
  SetColour(kYellow);
  for (int node = 1; node <= ShownNodeCount(nodeCount); ++node) {
    SetCursor(NodeRow(node), 11);
    PrintFormatted("%d", node);
  }
  SetCursor(21, 25);
  SetColour(kBlinkingBrightWhite);
  PrintFormatted("Please wait - Gathering data...");
}

void ShowWaitingPage(std::string_view sharedDir, int node) {
  const auto page = ShowPendingPage(sharedDir, node);
  if (!page) return;
  SetCursor(20, CentredColumn(*page));
  SetColour(kBrightRed);
  PrintFormatted("%s", *page);
}

void ShowNodeRows(const NodeDirTable& nodeDirs, const ActivityTable& activities,
                  const bbsdata::SystemLocator& locator) {
  const ActivityMatcher matcher(activities);
  std::vector<std::string_view> dirs;
  for (int node = 1; node <= ShownNodeCount(locator.NodeCount); ++node) {
    dirs.push_back(nodeDirs[node - 1]);
  }
  const std::vector<std::string> rows = BuildNodeRows(dirs, matcher, locator.MainDir());
  for (int node = 1; node <= static_cast<int>(rows.size()); ++node) {
    SetCursor(NodeRow(node), 21);
    SetColour(kBrightGreen);
    PrintFormatted("%s", rows[node - 1]);
  }
}

// The sender is named by the alias of their user record where there is one.
std::string SenderName(std::string_view userName, std::string_view mainDir) {
  if (userName.empty()) return {};  // an empty name would match the first record
  return bbsdata::LookupAlias(mainDir, userName).value_or(std::string(userName));
}

// The node number typed at the prompt; an empty entry is 0.
int AskForNode() {
  SetCursor(21, 15);
  SetColour(kBrightWhite);
  PrintFormatted("Enter node # to page, else <ENTER> to quit: ");
  const std::string entry = doorenv::InputString(1, '0', '9');
  return entry.empty() ? 0 : entry[0] - '0';
}

std::string AskForMessage() {
  SetCursor(22, 15);
  SetColour(kBrightBlue);
  PrintFormatted("Message: ");
  SetColour(kBrightGreen);
  return doorenv::InputString(50, 0x20, 0x7F) + "     ";
}

}  // namespace

int RunDoor(int argc, char** argv) {
  if (argc < 2) {
    PrintBeforeSession("Usage: LKP <config.fil>\n",
                       "   Where <config.fil> is your LKP control file.\n");
    return kRefused;
  }
  const auto nodeDirs = LoadNodeDirTable();
  if (!nodeDirs) {
    PrintBeforeSession("Error!\n", "You must have a LKNODES.CFG in your current directory!\n");
    return kRefused;
  }
  const auto activities = LoadActivityTable();
  if (!activities) {
    PrintBeforeSession("Error!\n", "You must have a LKACTION.CFG in your current directory!\n");
    return kRefused;
  }

  doorenv::DoorContext& session = doorenv::Door();
  session.ConfigReader = doorenv::ReadDoorConfig;
  session.ConfigFileName = argv[1];

  SetColour(kBrightWhite);  // starts the session
  ClearScreen();
  bbsdata::SystemLocator locator;
  bbsdata::ReadSystemLocator(locator, session.BBSDir);
  if (!session.ANSI) RefuseWithoutAnsi();

  DrawFrame(session.SystemName, locator.NodeCount);
  // Every node reads and writes its pages in the first node's directory.
  const std::string_view sharedDir = (*nodeDirs)[0];
  ShowWaitingPage(sharedDir, session.Node);
  ShowNodeRows(*nodeDirs, *activities, locator);

  const int target = AskForNode();
  if (IsPageTarget(target, locator.NodeCount)) {
    const std::string message = AskForMessage();
    // A page that cannot be written is dropped without a word, as before.
    WritePage(sharedDir, target, SenderName(session.UserName, locator.MainDir()), message);
  }

  SetColour(kBrightWhite);
  ClearScreen();
  doorenv::ExitDoor(0, false);
}

}  // namespace door
