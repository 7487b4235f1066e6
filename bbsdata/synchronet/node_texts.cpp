/*
 * Turns one node's record into the words shown for it. One entry point words the node's status;
 * the other words what its caller is doing, looking at the extended-text bit first, then at the
 * action, with the aux field filling in a channel, node, guru or program. An external program
 * takes a longer path, through the node's status.ini and the board's program list. The words come
 * from the board's texts but for a few fixed here, and nothing is kept between calls.
 */
#include "bbsdata/synchronet/node_texts.h"

#include "bbsdata/synchronet/node_file.h"
#include "bbsdata/synchronet/sbbs_ini.h"

namespace bbsdata {
namespace {

using Status = SbbsNodeStatus;
using Action = SbbsNodeAction;

std::string Format(const SbbsTexts& texts, SbbsText id, std::vector<SbbsArgument> arguments) {
  return SbbsFormat(texts.Get(id), arguments);
}

// Tries its sources in order: the menu text for aux 0, the code from status.ini looked up among
// the programs, the program at position aux, and last the bare code or number. A code that the
// board does not list does not end the search: with two programs, a code GONE and aux 2 still name
// the second program, while GONE and aux 7 give "external program GONE".
std::string ProgramActivity(const SbbsBoard& board, const SbbsTexts& texts,
                            const SbbsNodeRecord& record, int node,
                            const platform::StopCheck& stop) {
  if (record.Aux() == 0) return texts.Get(SbbsText::kActivityXtrnMenu);
  const std::string& running = texts.Get(SbbsText::kActivityRunningXtrn);
  const auto code = SbbsNodeProgramCode(board, node, stop);
  if (code) {
    for (const auto& program : board.programs) {
      if (SameWithoutCase(program.code, *code)) return running + " " + program.name;
    }
  }
  // Aux counts programs from 1. The return for 0 at the top keeps this subtraction from wrapping
  // to the largest unsigned value. With two programs, aux 2 gives index 1, and aux 9 gives index
  // 8, which is past the end.
  if (const std::size_t index = record.Aux() - 1u; index < board.programs.size()) {
    return running + " " + board.programs[index].name;
  }
  if (code) return running + " external program " + *code;
  return running + " external program #" + std::to_string(record.Aux());
}

}  // namespace

std::string SbbsNodeActivity(const SbbsBoard& board, const SbbsTexts& texts,
                             const SbbsNodeRecord& record, int node,
                             const platform::StopCheck& stop) {
  // The bit outranks the action: whatever text comes back is returned, even an empty one, with no
  // fall back to the action's text.
  if (record.Has(kSbbsNodeExtendedText)) return ReadSbbsNodeExtText(board.ctrlDir, node);
  const std::int64_t aux = record.Aux();
  switch (record.Action()) {
    case Action::kMain:
      return texts.Get(SbbsText::kActivityMainMenu);
    case Action::kReadMessages:
      return texts.Get(SbbsText::kActivityReadingMsgs);
    case Action::kReadMail:
      return texts.Get(SbbsText::kActivityReadingMail);
    case Action::kSendMail:
      return texts.Get(SbbsText::kActivitySendingMail);
    case Action::kReadText:
      return texts.Get(SbbsText::kActivityReadingTextFiles);
    case Action::kReadSentMail:
      return texts.Get(SbbsText::kActivityReadingSentMail);
    case Action::kPostMessage:
      return texts.Get(SbbsText::kActivityPostingMsg);
    case Action::kAutoMessage:
      return texts.Get(SbbsText::kActivityAutoMsg);
    case Action::kExternal:
      return ProgramActivity(board, texts, record, node, stop);
    case Action::kDefaults:
      return texts.Get(SbbsText::kActivitySettings);
    case Action::kFileMenu:
      return texts.Get(SbbsText::kActivityFileMenu);
    case Action::kDownload:
      return texts.Get(SbbsText::kActivityDownloadingFile);
    case Action::kUpload:
      return texts.Get(SbbsText::kActivityUploadingFile);
    case Action::kBidirectional:
      return texts.Get(SbbsText::kActivityBiXferFile);
    case Action::kListFiles:
      return texts.Get(SbbsText::kActivityListingFiles);
    case Action::kLoggingOn:
      return texts.Get(SbbsText::kActivityLoggingOn);
    case Action::kLocalChat:
      return Format(texts, SbbsText::kActivityLocalChat, {board.sysop});
    case Action::kMultiChat:
      // Zero is tested on the whole field, but only the low byte is shown as the channel: 0x0103 &
      // 0xFF is 3.
      if (aux != 0) return Format(texts, SbbsText::kActivityChatChannel, {aux & 0xFF});
      return texts.Get(SbbsText::kActivityGlobalChat);
    case Action::kGuruChat: {
      // An aux past the end of the list falls back to the first guru. The check in the call below
      // is still needed for a board without gurus, where index 0 does not exist either and the
      // name is left empty.
      const std::size_t guru =
          static_cast<std::size_t>(aux) < board.gurus.size() ? static_cast<std::size_t>(aux) : 0;
      return Format(texts, SbbsText::kActivityLocalChat,
                    {guru < board.gurus.size() ? board.gurus[guru] : std::string()});
    }
    case Action::kChatSection:
      return texts.Get(SbbsText::kActivityChatMenu);
    case Action::kSysop:
      return texts.Get(SbbsText::kActivitySysop);
    case Action::kQwk:
      return texts.Get(SbbsText::kActivityQwkMenu);
    case Action::kPrivateChat:
      // With aux 0 there is no node number to show, so the sysop is named as the partner;
      // otherwise aux is the other node's number.
      if (aux == 0) return Format(texts, SbbsText::kActivityLocalChat, {board.sysop});
      return Format(texts, SbbsText::kActivityNodeChat, {aux});
    case Action::kPaging:
      return Format(texts, SbbsText::kActivityPagingNode, {aux});
    case Action::kRetrieveFile:
      return Format(texts, SbbsText::kActivityRetrievingFile, {aux});
    case Action::kCustom:
      return texts.Get(SbbsText::kActivityCustom);
  }
  // Action() only casts the stored byte, so a record filled through Set can hold a value that no
  // case names; it gets an empty text. Leaving out a default lets compilers warn when a new action
  // has no case.
  return {};
}

std::string SbbsNodeStatusText(const SbbsTexts& texts, const SbbsNodeRecord& record,
                               const std::string& userName) {
  switch (record.Status()) {
    case Status::kWaiting:
      return texts.Get(SbbsText::kStatusWaiting);
    case Status::kLogon:
      return texts.Get(SbbsText::kStatusLogon);
    case Status::kNewUser:
      return texts.Get(SbbsText::kStatusNewUser);
    case Status::kOffline:
      return texts.Get(SbbsText::kStatusOffline);
    case Status::kNetting:
      return "Networking";
    case Status::kEventWaiting:
      return texts.Get(SbbsText::kStatusEventWaiting);
    case Status::kEventRunning:
      return texts.Get(SbbsText::kStatusEventRunning);
    case Status::kEventLimbo:
      return Format(texts, SbbsText::kStatusEventLimbo, {std::int64_t{record.Aux()}});
    case Status::kLogout:
      return Format(texts, SbbsText::kStatusLogout, {userName});
    // The two in-use statuses get only these plain words, since the caller's action is worded by
    // SbbsNodeActivity.
    case Status::kInUse:
      return "In use";
    case Status::kQuiet:
      return "In use (quietly)";
  }
  return {};
}

}  // namespace bbsdata
