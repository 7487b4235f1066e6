#include "door/node_source.h"

#include "door/node_status.h"

namespace door {

std::vector<StatedRow> NodeSource::StatedRows(int count) {
  std::vector<StatedRow> stated;
  for (std::string& line : StatusLines(count)) {
    std::string state = "online";
    if (line == kWaitingForCall) {
      state = "waiting";
    } else if (line.find_first_not_of(' ') == std::string::npos) {
      state = "unknown";  // what could not be read is shown blank
    }
    stated.push_back({std::move(state), std::move(line)});
  }
  return stated;
}

}  // namespace door
