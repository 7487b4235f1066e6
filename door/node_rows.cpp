#include "door/node_rows.h"

#include <optional>
#include <system_error>
#include <thread>

#include "bbsdata/user_file.h"
#include "door/node_status.h"

namespace door {

std::vector<std::string> BuildNodeRows(std::span<const std::string_view> nodeDirs,
                                       const ActivityMatcher& matcher, std::string_view mainDir) {
  std::vector<std::optional<CallerFindings>> findings(nodeDirs.size());
  const auto scan = [&](std::size_t node) {
    findings[node] = ReadNodeLog(nodeDirs[node], matcher);
  };
  {
    // The first log is scanned here; a log whose thread cannot be started
    // is scanned here too, after it.
    std::vector<std::thread> threads;
    std::vector<std::size_t> here = {0};
    for (std::size_t node = 1; node < nodeDirs.size(); ++node) {
      try {
        threads.emplace_back(scan, node);
      } catch (const std::system_error&) {
        here.push_back(node);
      }
    }
    if (!nodeDirs.empty()) {
      for (std::size_t node : here) scan(node);
    }
    for (std::thread& thread : threads) thread.join();
  }

  // Without a log-on line there is nobody to look up: an empty name would
  // match the first record of the user file.
  std::vector<std::string_view> names;
  std::vector<std::size_t> named;
  for (std::size_t node = 0; node < findings.size(); ++node) {
    if (findings[node] && !findings[node]->name.empty()) {
      names.push_back(findings[node]->name);
      named.push_back(node);
    }
  }
  std::vector<std::optional<std::string>> aliases(findings.size());
  if (!names.empty()) {
    auto found = bbsdata::LookupAliases(mainDir, names);
    for (std::size_t i = 0; i < named.size(); ++i) aliases[named[i]] = std::move(found[i]);
  }

  std::vector<std::string> rows;
  rows.reserve(findings.size());
  for (std::size_t node = 0; node < findings.size(); ++node) {
    rows.push_back(NodeStatusLine(findings[node], aliases[node]));
  }
  return rows;
}

}  // namespace door
