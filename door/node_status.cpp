#include "door/node_status.h"

#include "bbsdata/user_file.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace door {
namespace {

// A log that exists but will not open (held by a program that denies
// reading) is tried this many times, then the row says nothing about it.
constexpr int kOpenAttempts = 5;

std::optional<platform::File> OpenLog(const std::string& path) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // Deny-none: the board on that node may have its log open for writing.
    if (auto log =
            platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyNone)) {
      return log;
    }
  }
  return std::nullopt;
}

std::string NameField(std::string_view name) {
  std::string field(name.substr(0, kNameField));
  field.resize(kNameField, ' ');
  return field;
}

}  // namespace

std::optional<CallerFindings> ReadNodeLog(std::string_view nodeDir, const ActivityMatcher& matcher,
                                          const OnLatestFindings& onLatest,
                                          const StopRequested& stop) {
  const std::string path = std::string(nodeDir) + "\\NWORK\\CALLERS.LOG";
  if (platform::TypeOf(path) == platform::FileType::kNone) return std::nullopt;

  CallerFindings findings;
  if (auto log = OpenLog(path)) {
    if (auto scanned = ScanCallersLog(*log, matcher, kLogWindow, onLatest, stop)) {
      findings = std::move(*scanned);
    }
  }
  return findings;
}

std::string NodeStatusLine(const std::optional<CallerFindings>& findings,
                           const std::optional<std::string>& alias) {
  if (!findings) return std::string(kWaitingForCall);
  return NameField(alias ? *alias : findings->name) + findings->activity;
}

std::string BuildNodeStatus(std::string_view nodeDir, const ActivityMatcher& matcher,
                            std::string_view mainDir) {
  const auto findings = ReadNodeLog(nodeDir, matcher);
  // Without a log-on line there is nobody to look up: an empty name would
  // match the first record of the user file.
  std::optional<std::string> alias;
  if (findings && !findings->name.empty()) alias = bbsdata::LookupAlias(mainDir, findings->name);
  return NodeStatusLine(findings, alias);
}

std::string CallerStatusLine(std::string_view name, std::string_view activity) {
  return NameField(name) + std::string(activity.substr(0, kActivityField));
}

}  // namespace door
