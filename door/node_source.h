#pragma once
// Where the who-is-online screen gets its nodes from: the node count, each
// node's row, the page waiting for the caller's own node, and the delivery
// of a page. The DOS board files are one source; a host BBS's own records
// (chosen by LKHOST.CFG) are others.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/session_ending.h"

namespace door {

// The caller the door runs for, as the session knows them.
struct Caller {
  int node = 0;
  std::string userName;
  std::string alias;
  int userNumber = 0;
};

// A node's row with its state in one short word, for lkp --who: "online",
// "waiting" (hidden nodes too), "unknown" (its record or log could not be
// read) or a host's own state ("logon", "offline", ...; see lkp(1)).
struct StatedRow {
  std::string state;
  std::string line;  // as StatusLine gives it
};

// What became of a page.
struct PageOutcome {
  bool delivered = false;
  std::string line;  // for the caller when it was not delivered; empty: nothing is said
};

class NodeSource {
 public:
  virtual ~NodeSource() = default;

  // The caller, once the session knows them; before the pages are looked
  // at or sent. The rows need no caller: lkp --who reads them with none.
  virtual void SetCaller(const Caller& caller) = 0;

  // The board's node count: rows shown (at most eight) and page targets.
  virtual std::int16_t NodeCount() const = 0;

  // The board's own name, for when the configuration and drop file give
  // none; empty when the source has none.
  virtual std::string SystemName() const = 0;

  // The page left by this door for the caller's own node, taken from where
  // it waits; nothing when none waits (or the host shows its own).
  virtual std::optional<std::string> TakePendingPage() = 0;

  // Node n's row, printed from column 21.
  virtual std::string StatusLine(int node) = 0;

  // The rows of nodes 1 to count, in order; a source may build them
  // together. Built one by one, they stop when the session is ending, and
  // none is shown then.
  virtual std::vector<std::string> StatusLines(int count) {
    std::vector<std::string> rows;
    for (int node = 1; node <= count && !SessionEnding(); ++node) rows.push_back(StatusLine(node));
    if (SessionEnding()) rows.clear();
    return rows;
  }

  // The rows of nodes 1 to count with their states; by default the state
  // is told from the row itself.
  virtual std::vector<StatedRow> StatedRows(int count);

  // Node n's row; nothing when its record could not be read this time.
  virtual std::optional<std::string> ReadStatusLine(int node) { return StatusLine(node); }

  // The rows of nodes 1 to count again, for a screen kept up to date while
  // the caller looks, each as ReadStatusLine gives it; nothing when the
  // source can tell, without reading them, that no row can have changed
  // since it last built them.
  virtual std::optional<std::vector<std::optional<std::string>>> RefreshedStatusLines(int count) {
    std::vector<std::optional<std::string>> rows;
    for (int node = 1; node <= count && !SessionEnding(); ++node) {
      rows.push_back(ReadStatusLine(node));
    }
    if (SessionEnding()) return std::nullopt;  // cut short: the rows stay as they were
    return rows;
  }

  // Nothing when node n can be paged now, else the line telling the caller
  // why not.
  virtual std::optional<std::string> RefusePage(int node) = 0;

  // The line for a number typed past the board's last node; nothing: the
  // door ends without a word, as it does on the DOS board files.
  virtual std::optional<std::string> RefuseBeyondCount(int node) {
    static_cast<void>(node);
    return std::nullopt;
  }

  // Whether the host runs the door on node n with the caller's socket
  // handed over (DOOR32.SYS line 2) rather than on standard input and
  // output; nothing when the host's records do not say.
  virtual std::optional<bool> HandsOverSocket(int node) {
    static_cast<void>(node);
    return std::nullopt;
  }

  // Delivers the message as typed (at most 50 characters, none a control
  // byte) to node n.
  virtual PageOutcome DeliverPage(int node, std::string_view message) = 0;
};

}  // namespace door
