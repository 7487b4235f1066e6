#include "door/node_rows.h"

#include <latch>
#include <optional>
#include <system_error>
#include <thread>

#include "bbsdata/user_file.h"
#include "door/node_status.h"

namespace door {
namespace {

// Without a log-on line there is nobody to look up: an empty name would
// match the first record of the user file.
void LookUp(const std::vector<std::string>& names, const std::vector<std::size_t>& nodes,
            std::string_view mainDir, std::vector<std::optional<std::string>>& aliases) {
  std::vector<std::string_view> wanted;
  std::vector<std::size_t> whose;
  for (std::size_t node : nodes) {
    aliases[node].reset();
    if (names[node].empty()) continue;
    wanted.push_back(names[node]);
    whose.push_back(node);
  }
  if (wanted.empty()) return;
  auto found = bbsdata::LookupAliases(mainDir, wanted);
  for (std::size_t i = 0; i < whose.size(); ++i) aliases[whose[i]] = std::move(found[i]);
}

}  // namespace

std::vector<std::string> BuildNodeRows(std::span<const std::string_view> nodeDirs,
                                       const ActivityMatcher& matcher, std::string_view mainDir,
                                       const StopRequested& stop, const ScanStateStore* store) {
  const std::size_t count = nodeDirs.size();
  std::vector<std::optional<CallerFindings>> findings(count);
  // The names the latest lines of each log give; the user file is read for
  // them while the scans check the older parts of their logs for a Ctrl-Z.
  std::vector<std::string> latest(count);
  std::latch latestKnown(static_cast<std::ptrdiff_t>(count));
  const auto scan = [&](std::size_t node) {
    bool told = false;
    findings[node] = ReadNodeLog(
        nodeDirs[node], matcher,
        [&](const CallerFindings& early) {
          latest[node] = early.name;
          told = true;
          latestKnown.count_down();
        },
        stop, store);
    if (!told) {
      if (findings[node]) latest[node] = findings[node]->name;
      latestKnown.count_down();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(count);  // so that only starting a thread can fail below
  for (std::size_t node = 0; node < count; ++node) {
    try {
      threads.emplace_back(scan, node);
    } catch (const std::system_error&) {
      scan(node);  // no thread to be had: scanned here
    }
  }
  latestKnown.wait();
  std::vector<std::size_t> all(count);
  for (std::size_t node = 0; node < count; ++node) all[node] = node;
  std::vector<std::optional<std::string>> aliases(count);
  LookUp(latest, all, mainDir, aliases);
  for (std::thread& thread : threads) thread.join();

  // A Ctrl-Z before the latest lines ends the log earlier and can change a
  // name: those are looked up again.
  std::vector<std::string> names(count);
  std::vector<std::size_t> changed;
  for (std::size_t node = 0; node < count; ++node) {
    if (findings[node]) names[node] = findings[node]->name;
    if (names[node] != latest[node]) changed.push_back(node);
  }
  if (!changed.empty()) LookUp(names, changed, mainDir, aliases);

  std::vector<std::string> rows;
  rows.reserve(count);
  for (std::size_t node = 0; node < count; ++node) {
    rows.push_back(NodeStatusLine(findings[node], aliases[node]));
  }
  return rows;
}

}  // namespace door
