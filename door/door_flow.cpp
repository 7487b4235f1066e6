/*
 * Runs the door for one caller: it settles the command line and the board's files while a refusal
 * can still be returned as an exit status, then draws the node list, takes one node number and
 * perhaps one message, and leaves through ExitDoor. The session record has to be filled in before
 * the first SetColour, which starts the session. One node source, the host's or the DOS board's,
 * supplies the rows and takes the page. With a live screen, the list is kept up while the input
 * waits.
 */
#include "door/door_flow.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bbsdata/system_locator.h"
#include "door/board_files.h"
#include "door/command_line.h"
#include "door/control_files.h"
#include "door/dos_node_source.h"
#include "door/live_screen.h"
#include "door/node_source.h"
#include "door/screen_layout.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/context/door_context.h"
#include "doorenv/session/door_config.h"
#include "doorenv/session/door_operations.h"
#include "doorenv/session/door_record.h"
#include "platform/notice.h"

namespace door {
namespace {

using doorenv::ClearScreen;
using doorenv::PrintFormatted;
using doorenv::SetColour;
using doorenv::SetCursor;

// The exit status both of the refusals before the session and of the one for a caller without
// ANSI.
constexpr int kRefused = 1;
constexpr std::string_view kNodePrompt = "Enter node # to page, else <ENTER> to quit: ";

// Drawn from column 10, so it ends at column 68.
const std::string kHyphens(59, '-');

// Also on standard error: a host that sends the door's standard output
// nowhere still logs why the door did not start.
void PrintBeforeSession(const char* first, const char* second) {
  platform::WriteNotice(std::string(first) + second);
}

// Does not return, so RunDoor's drawing and paging are reached only with ANSI on. The key is
// awaited before ClearScreen, which would wipe the text unread.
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
  // The lower rule follows the full node count: 8 nodes put it on row 18. When that row is not on
  // the screen it is left out, while the numbers below are still drawn as far as ShownNodeCount
  // goes.
  if (const int row = nodeCount + 10; OnScreen(row)) {
    SetCursor(row, 10);
    PrintFormatted("%s", kHyphens);
  }
  SetColour(kYellow);
  for (int node = 1; node <= ShownNodeCount(nodeCount); ++node) {
    SetCursor(NodeRow(node), 11);
    PrintFormatted("%d", node);
  }
  // Stands while the rows are gathered. It takes columns 25 to 55 of row 21, and the 44 characters
  // of the node prompt later cover columns 15 to 58 of that row, so it needs no wiping.
  SetCursor(21, 25);
  SetColour(kBlinkingBrightWhite);
  PrintFormatted("Please wait - Gathering data...");
}

// True when a page was shown.
bool ShowWaitingPage(NodeSource& source) {
  const auto page = source.TakePendingPage();
  if (!page) return false;
  DrawPage(*page);
  return true;
}

// The rows as drawn.
std::vector<std::string> ShowNodeRows(NodeSource& source, std::int16_t nodeCount) {
  // The loop goes by the rows received, not by the count asked for: a source cut short by the
  // session's end gives none.
  std::vector<std::string> rows = source.StatusLines(ShownNodeCount(nodeCount));
  for (int node = 1; node <= static_cast<int>(rows.size()); ++node) {
    DrawNodeRow(node, rows[static_cast<std::size_t>(node - 1)]);
  }
  return rows;
}

// The caller's input, with the screen kept live while it waits (when it is).
std::string Input(LiveScreen* live, const InputPlace& place, std::size_t maxLength,
                  std::uint8_t lowest, std::uint8_t highest) {
  if (!live) return doorenv::InputString(maxLength, lowest, highest);
  // The callback refers to this call's own parameters, so it is good only until InputString
  // returns.
  return doorenv::InputString(maxLength, lowest, highest,
                              [&](std::size_t held) { live->WhileTyping(place, held); });
}

// Why a page did not go, until the caller has read it.
void ShowRefusal(std::string_view line) {
  SetCursor(23, 15);
  SetColour(kBrightRed);
  PrintFormatted("%s", line);
  SetCursor(24, 15);
  SetColour(kBrightWhite);
  PrintFormatted("(Press any key to continue)");
  doorenv::GetKey(true);
}

// The node number typed at the prompt; an empty entry is 0.
int AskForNode(LiveScreen* live) {
  SetCursor(21, 15);
  SetColour(kBrightWhite);
  PrintFormatted("%s", kNodePrompt);
  // Where the typed digit appears: 15 + 44 is column 59, just after the prompt.
  const InputPlace place{21, 15 + static_cast<int>(kNodePrompt.size()), kBrightWhite};
  const std::string entry = Input(live, place, 1, '0', '9');
  // One digit at most is taken, so the answer is 0 to 9, and a typed 0 cannot be told from an
  // empty entry.
  return entry.empty() ? 0 : entry[0] - '0';
}

// A page that did not go: said over the prompt's row, in its colour, until
// the caller has read it.
void ShowNotDelivered(std::string_view line) {
  // The added words are 16 characters and the text is filled up to 45, the prompt's 44 and one
  // digit. A line of 20 characters gets 9 spaces; from 29 on it needs none, and a longer one is
  // not cut.
  std::string text = std::string(line) + " Press any key: ";
  // Over all of the prompt and the digit typed at it.
  text.resize(std::max(text.size(), kNodePrompt.size() + 1), ' ');
  SetCursor(21, 15);
  SetColour(kBrightWhite);
  PrintFormatted("%s", text);
  doorenv::GetKey(true);
}

std::string AskForMessage(LiveScreen* live) {
  constexpr std::string_view kMessagePrompt = "Message: ";
  SetCursor(22, 15);
  SetColour(kBrightBlue);
  PrintFormatted("%s", kMessagePrompt);
  SetColour(kBrightGreen);
  // Typing starts at column 24 and may reach column 73 with 50 characters. The place carries the
  // green of the typed text, not the blue of the prompt.
  const InputPlace place{22, 15 + static_cast<int>(kMessagePrompt.size()), kBrightGreen};
  return Input(live, place, 50, 0x20, 0x7F);
}

// RunDoor calls this once the session has started and before a waiting page is looked for, as the
// DOS source finds that page by the caller's node.
Caller SessionCaller(const doorenv::DoorContext& session) {
  return {session.Node, session.UserName.Str(), session.Alias.Str(), session.UserNumber};
}

}  // namespace

int RunDoor(int argc, char** argv) {
  // Leaves out the program's name. With argc 0 the start stays at argv, so the range is empty
  // instead of beginning past its end.
  const std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  const ParsedCommandLine parsed = ParseDoorCommandLine(words);
  if (const auto* mistake = std::get_if<OptionError>(&parsed)) {
    PrintBeforeSession(("lkp: " + mistake->message + "\n").c_str(), kOptionsUsage);
    return kRefused;
  }
  const DoorOptions& options = std::get<DoorOptions>(parsed);
  if (!options.configFile) {
    PrintBeforeSession("Usage: LKP <config.fil>\n",
                       "   Where <config.fil> is your LKP control file.\n");
    return kRefused;
  }
  auto loaded = LoadBoardFiles();
  if (const auto* refusal = std::get_if<BoardFilesError>(&loaded)) {
    PrintBeforeSession("Error!\n", refusal->message.c_str());
    return kRefused;
  }
  // A reference into loaded, which therefore has to stay in place for the whole run: the DOS
  // source refers to the tables held there.
  BoardFiles& board = std::get<BoardFiles>(loaded);
  std::unique_ptr<NodeSource>& hostSource = board.hostSource;

  doorenv::DoorContext& session = doorenv::Door();
  session.ConfigReader = doorenv::ReadDoorConfig;
  if (hostSource) {
    // The session record gets a bare pointer while board goes on owning the source, so hostSource
    // must not be reset or moved from during the session.
    NodeSource* records = hostSource.get();
    session.HostHandsOverSocket = [records](std::int16_t node) {
      return records->HandsOverSocket(node);
    };
  }
  ApplyDoorOptions(options, session);

  SetColour(kBrightWhite);  // starts the session
  ClearScreen();
  // Declared before dosSource, which keeps a reference to it. It is filled in only when there is
  // no host source.
  bbsdata::SystemLocator locator;
  std::unique_ptr<NodeSource> dosSource;
  if (!hostSource) {
    bbsdata::ReadSystemLocator(locator, session.BBSDir);
    dosSource = std::make_unique<DosNodeSource>(*board.nodeDirs, *board.activities, locator);
  }
  NodeSource& source = hostSource ? *hostSource : *dosSource;
  source.SetCaller(SessionCaller(session));
  if (!session.ANSI) RefuseWithoutAnsi();

  const std::string systemName =
      session.SystemName.Empty() ? source.SystemName() : session.SystemName.Str();
  // Counted once, so that the frame, the rows and the page targets agree
  // while a host's files change.
  const std::int16_t nodeCount = source.NodeCount();
  DrawFrame(systemName, nodeCount);
  const bool pageShown = ShowWaitingPage(source);
  std::vector<std::string> rows = ShowNodeRows(source, nodeCount);
  // A screen cut short by the session's end shows no rows, and stays so.
  std::optional<LiveScreen> live;
  if (!session.NoLiveScreen && !rows.empty()) {
    // The live screen starts from the rows just drawn. They are moved into it, so rows is not to
    // be used after this.
    live.emplace(source, std::move(rows), pageShown, *session.SessionClock);
  }
  LiveScreen* const liveScreen = live ? &*live : nullptr;

  const int target = AskForNode(liveScreen);
  if (IsPageTarget(target, nodeCount)) {
    // Asked before the message, so that nobody types a text for a page already known to be
    // refused.
    if (auto refusal = source.RefusePage(target)) {
      ShowRefusal(*refusal);
    } else {
      const std::string message = AskForMessage(liveScreen);
      // An empty message is passed on too. The page can still fail here, since the node may have
      // changed while the caller typed.
      const PageOutcome outcome = source.DeliverPage(target, message);
      if (!outcome.delivered && !outcome.line.empty()) ShowNotDelivered(outcome.line);
    }
  } else if (target > nodeCount) {
    if (auto refusal = source.RefuseBeyondCount(target)) ShowRefusal(*refusal);
  }

  SetColour(kBrightWhite);
  ClearScreen();
  doorenv::ExitDoor(0, false);
}

}  // namespace door
