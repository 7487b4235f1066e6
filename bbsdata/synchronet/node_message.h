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

// A caller's text (or a name) made plain for a node message, so that
// nothing in it acts on the target's terminal: Ctrl-A codes, ESC and every
// other control byte go (as SbbsStripControl removes them), and an '@' that
// could open an @-code (another '@' follows with no blank between, and no
// digit right after it) is kept apart from the rest by an attribute push
// and pop (Ctrl-A + and Ctrl-A -), which show nothing. The host shows node
// messages without @-codes, but a shell of its own may not.
std::string SbbsPlainMessageText(std::string_view text);

// The message in the board's own form (text.dat NodeMsgFmt): the sender's
// node, the sender's name and the text, which is cut to the host's limit;
// name and text made plain (SbbsPlainMessageText).
std::string FormatSbbsNodeMessage(const SbbsTexts& texts, int fromNode, std::string_view fromName,
                                  std::string_view text);

enum class SbbsMessageLeft {
  kLeft,         // in the node's file, and its message bit set
  kNotWritten,   // the file could not be opened or written
  kNodeNotTold,  // written, but the node's message bit could not be set
};

// Appends the message to the node's file as the host does: opened for
// writing with deny-all sharing (an exclusive lock on the whole file, waited
// for a bounded while), created when missing, written at the end in one
// write. Then, as the host does, sets the node's message bit under its
// record lock. The node shows the file only once the bit is set, so a
// message whose bit cannot be set (node.dab not writable, its record held
// past the wait, the node no longer in use), like one half written (a full
// disk), is taken back: the file is cut back to its earlier length while it
// is still locked, and one this call made is removed again.
SbbsMessageLeft PutSbbsNodeMessage(const SbbsBoard& board, int node, std::string_view message);

}  // namespace bbsdata
