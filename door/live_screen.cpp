/*
 * Redraws parts of the node screen between the caller's keystrokes. WhileTyping checks two
 * separate deadlines, one for pages and one for rows, and asks the source for news only when one
 * has passed. Fresh rows are compared with shown_, the record of each row's last text, so
 * unchanged rows send nothing. After any drawing the cursor and colour return to the input place.
 */
#include "door/live_screen.h"

#include <algorithm>

#include "door/screen_layout.h"
#include "doorenv/session/door_operations.h"

namespace door {
namespace {

using doorenv::PrintFormatted;
using doorenv::SetColour;
using doorenv::SetCursor;

}  // namespace

void DrawNodeRow(int node, std::string_view text) {
  SetCursor(NodeRow(node), 21);
  SetColour(kBrightGreen);
  PrintFormatted("%s", text);
}

void DrawPage(std::string_view text) {
  SetCursor(20, CentredColumn(text));
  SetColour(kBrightRed);
  PrintFormatted("%s", text);
}

std::vector<std::size_t> TakeChangedRows(std::vector<std::string>& shown,
                                         const std::vector<std::optional<std::string>>& fresh) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < shown.size() && i < fresh.size(); ++i) {
    if (!fresh[i] || *fresh[i] == shown[i]) continue;
    shown[i] = *fresh[i];
    changed.push_back(i);
  }
  return changed;
}

// Both deadlines count from construction, so with the default timing nothing is looked at during
// the first 0.5 seconds.
LiveScreen::LiveScreen(NodeSource& source, std::vector<std::string> rows, bool pageShown,
                       const platform::Clock& clock, LiveTiming timing)
    : source_(source),
      shown_(std::move(rows)),
      pageShown_(pageShown),
      clock_(clock),
      timing_(timing),
      rowsDue_(clock.MonotonicSeconds() + timing.rowsEverySeconds),
      pagesDue_(clock.MonotonicSeconds() + timing.pagesEverySeconds) {}

void LiveScreen::WhileTyping(const InputPlace& place, std::size_t held) {
  bool drew = false;
  if (!pageShown_ && clock_.MonotonicSeconds() >= pagesDue_) {
    drew = ShowArrivedPage() || drew;
    pagesDue_ = clock_.MonotonicSeconds() + timing_.pagesEverySeconds;
  }
  if (clock_.MonotonicSeconds() >= rowsDue_) {
    // The call stands left of || so that a page just drawn cannot short-circuit the row refresh.
    drew = RefreshRows() || drew;
    // From the end of the build: a slow build never runs back to back.
    rowsDue_ = clock_.MonotonicSeconds() + timing_.rowsEverySeconds;
  }
  if (!drew) return;
  SetCursor(place.row, place.column + static_cast<int>(held));
  SetColour(place.colour);
}

bool LiveScreen::RefreshRows() {
  const auto fresh = source_.RefreshedStatusLines(static_cast<int>(shown_.size()));
  if (!fresh) return false;
  // TakeChangedRows overwrites shown_, and the old lengths are still needed for the padding.
  const std::vector<std::string> before = shown_;
  const std::vector<std::size_t> changed = TakeChangedRows(shown_, *fresh);
  for (const std::size_t i : changed) {
    // Over all of the text before it, so that nothing of a longer one stays.
    std::string text = shown_[i];
    // Only the copy is padded: "Jo" over a 36-character row is drawn with 34 spaces, while shown_
    // keeps plain "Jo" for the next comparison.
    text.resize(std::max(text.size(), before[i].size()), ' ');
    DrawNodeRow(static_cast<int>(i) + 1, text);
  }
  return !changed.empty();
}

bool LiveScreen::ShowArrivedPage() {
  const auto page = source_.TakePendingPage();
  if (!page) return false;
  pageShown_ = true;
  DrawPage(*page);
  return true;
}

}  // namespace door
