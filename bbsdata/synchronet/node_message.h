#pragma once
// Synchronet's node messages: data/msgs/nNNN.msg holds the messages waiting
// for node NNN, appended as the host's putnmsg() appends them; the node
// shows the whole file at its next check and empties it.

#include <string>
#include <string_view>

#include "bbsdata/synchronet/board_texts.h"
#include "bbsdata/synchronet/sbbs_board.h"

namespace bbsdata {

// The host's limit on a node message's text.
constexpr std::size_t kSbbsNodeMessageText = 69;

std::string SbbsNodeMessagePath(std::string_view dataDir, int node);

// The message in the board's own form (text.dat NodeMsgFmt): the sender's
// node, the sender's name and the text, which is cut to the host's limit.
std::string FormatSbbsNodeMessage(const SbbsTexts& texts, int fromNode, std::string_view fromName,
                                  std::string_view text);

// Appends the message to the node's file as the host does: opened for
// writing with deny-all sharing (an exclusive lock on the whole file, waited
// for a bounded while), created when missing, written at the end in one
// write. Then, as the host does, sets the node's message bit under its
// record lock if the node is in use. False when the message could not be
// written.
bool PutSbbsNodeMessage(const SbbsBoard& board, int node, std::string_view message);

}  // namespace bbsdata
