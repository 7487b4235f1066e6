#include "door/dos_node_source.h"

#include "bbsdata/user_file.h"
#include "door/node_status.h"
#include "door/page_file.h"

namespace door {
namespace {

// The page format's message field: the typed text and five spaces.
constexpr std::string_view kMessagePadding = "     ";

// The sender is named by the alias of their user record where there is one.
std::string SenderName(std::string_view userName, std::string_view mainDir) {
  if (userName.empty()) return {};  // an empty name would match the first record
  return bbsdata::LookupAlias(mainDir, userName).value_or(std::string(userName));
}

}  // namespace

DosNodeSource::DosNodeSource(const NodeDirTable& nodeDirs, const ActivityTable& activities,
                             const bbsdata::SystemLocator& locator)
    : nodeDirs_(nodeDirs), locator_(locator), matcher_(activities) {}

std::optional<std::string> DosNodeSource::TakePendingPage() {
  return ShowPendingPage(SharedDir(), caller_.node);
}

std::string DosNodeSource::StatusLine(int node) {
  return BuildNodeStatus(nodeDirs_[static_cast<std::size_t>(node - 1)], matcher_,
                         locator_.MainDir());
}

PageOutcome DosNodeSource::DeliverPage(int node, std::string_view message) {
  const bool written =
      WritePage(SharedDir(), node, SenderName(caller_.userName, locator_.MainDir()),
                std::string(message) + std::string(kMessagePadding));
  return {written, written ? std::string() : PageNotDeliveredText(node)};
}

}  // namespace door
