#include "door/host_setting.h"

#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace door {
namespace {

constexpr std::string_view kFileName = "LKHOST.CFG";
// Directories may be longer than a node line of LKNODES.CFG.
constexpr std::size_t kLineBound = 256;

// Only the end is trimmed: a blank before the host name stays and makes the name unknown.
std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

HostSettingError Refusal(std::string text) {
  return {std::move(text) + "\n"};
}

}  // namespace

std::string_view HostName(HostKind kind) {
  switch (kind) {
    case HostKind::kSynchronet:
      return "Synchronet";
    case HostKind::kWwiv:
      return "WWIV";
    case HostKind::kMystic:
      return "Mystic";
    case HostKind::kEnigma:
      return "ENiGMA";
  }
  return {};
}

HostSettingRead LoadHostSetting() {
  if (platform::TypeOf(kFileName) == platform::FileType::kNone) return std::monostate{};
  auto file = platform::File::Open(kFileName, platform::Access::kRead, platform::Share::kDenyWrite);
  if (!file) return Refusal("Your LKHOST.CFG cannot be read!");
  platform::TextReader reader(*file, platform::CarriageReturns::kDropAll);
  std::string host, directory;
  reader.ReadLine(host, kLineBound);
  reader.ReadLine(directory, kLineBound);
  const std::string name = platform::UpperCase(TrimLineEnd(host));
  HostSetting setting;
  if (name == "SYNCHRONET") {
    setting.kind = HostKind::kSynchronet;
  } else if (name == "WWIV") {
    setting.kind = HostKind::kWwiv;
  } else if (name == "MYSTIC") {
    setting.kind = HostKind::kMystic;
  } else if (name == "ENIGMA") {
    setting.kind = HostKind::kEnigma;
  } else {
    return Refusal(
        "Line 1 of your LKHOST.CFG must name the host: Synchronet, WWIV, Mystic or ENiGMA!");
  }
  // A line read to the bound holds 255 characters, line feed included. So 254 characters and a
  // line feed pass, while 255 without one mean the line was cut. This must come before the
  // trimming, which takes the line feed away.
  if (directory.size() == kLineBound - 1 && directory.back() != '\n') {
    return Refusal("Line 2 of your LKHOST.CFG is longer than 254 characters!");
  }
  setting.directory = TrimLineEnd(directory);
  if (setting.directory.empty()) {
    switch (setting.kind) {
      case HostKind::kSynchronet:
        return Refusal("Line 2 of your LKHOST.CFG must name Synchronet's ctrl directory!");
      case HostKind::kWwiv:
        return Refusal("Line 2 of your LKHOST.CFG must name the WWIV board's directory!");
      case HostKind::kMystic:
        return Refusal(
            "Line 2 of your LKHOST.CFG must name the Mystic root (where mystic.dat is)!");
      case HostKind::kEnigma:
        return Refusal("Line 2 of your LKHOST.CFG must name the Lookabout module's directory!");
    }
  }
  return setting;
}

}  // namespace door
