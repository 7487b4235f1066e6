#pragma once
// The who-is-online screen kept up to date while the caller is at the node
// prompt or types a message: the node rows are built again every two
// seconds and only the rows that changed are drawn again; a page that
// arrives for the caller's node is shown on the page row. The cursor and
// the colour are put back where the caller's typing goes on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/node_source.h"
#include "platform/clock.h"

namespace door {

// How often the rows are built again and the page file is looked at.
struct LiveTiming {
  double rowsEverySeconds = 2.0;
  double pagesEverySeconds = 0.5;
};

// Where the caller's keys are echoed: from (row, column), in colour.
struct InputPlace {
  int row = 0;
  int column = 0;
  std::uint8_t colour = 0;
};

// Node n's row from column 21, in its colour.
void DrawNodeRow(int node, std::string_view text);

// A page's text centred on the page row, in its colour.
void DrawPage(std::string_view text);

// Takes the fresh rows into the shown ones and returns the indices of the
// rows that changed. A row not read this time (nothing), or missing, keeps
// the text last shown.
std::vector<std::size_t> TakeChangedRows(std::vector<std::string>& shown,
                                         const std::vector<std::optional<std::string>>& fresh);

class LiveScreen {
 public:
  // `rows` as first drawn; `pageShown` when the first screen showed a page
  // (later pages then stay for the next run). The source and the clock
  // must outlive the screen.
  LiveScreen(NodeSource& source, std::vector<std::string> rows, bool pageShown,
             const platform::Clock& clock, LiveTiming timing = {});

  // Called while the caller's input waits, with the keys typed so far.
  void WhileTyping(const InputPlace& place, std::size_t held);

 private:
  bool RefreshRows();
  bool ShowArrivedPage();

  NodeSource& source_;
  std::vector<std::string> shown_;
  bool pageShown_;
  const platform::Clock& clock_;
  LiveTiming timing_;
  double rowsDue_;
  double pagesDue_;
};

}  // namespace door
