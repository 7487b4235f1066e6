/*
 * Finds the mount that a shared directory lies on and warns about NFS settings under which nodes
 * on several machines would miss or damage each other's pages. CheckSharedMount resolves the
 * directory, parses /proc/mounts, picks the mount holding the path and turns each problem found
 * into a warning. The parsing and judging work on plain text and values, so they can run without a
 * real mount. If the path does not resolve, the table cannot be opened or no mount matches,
 * nothing is reported.
 */
#include "lkpcheck/nfs_check.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/dos_path.h"

namespace lkpcheck {
namespace {

std::string Unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash counts as an escape only with three octal digits after it; otherwise it is
    // copied as it stands. For \040 the sum is 0*64 + 4*8 + 0 = 32, a space.
    const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                       field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos;
    if (octal) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// NFS 4.1 and later: sessions, and the server keeping every client's locks.
bool FromVersion41(std::string_view version) {
  const std::size_t dot = version.find('.');
  // atoi stops at the first character that is no digit. "4.2" gives 4 and 2, and a bare "4" has
  // minor 0 and so counts as older than 4.1.
  const int major = std::atoi(std::string(version.substr(0, dot)).c_str());
  const int minor =
      dot == std::string_view::npos ? 0 : std::atoi(std::string(version.substr(dot + 1)).c_str());
  return major > 4 || (major == 4 && minor >= 1);
}

std::optional<std::string> Option(std::string_view options, std::string_view name) {
  std::size_t at = 0;
  // The last option ends at size(), which moves `at` to size() + 1 and ends the loop.
  while (at <= options.size()) {
    const std::size_t end = std::min(options.find(',', at), options.size());
    const std::string_view option = options.substr(at, end - at);
    // The "=" must follow the name directly, so a longer option that merely starts with the name
    // does not match, nor does a flag without a value. The first match wins.
    if (option.starts_with(name) && option.size() > name.size() && option[name.size()] == '=') {
      return std::string(option.substr(name.size() + 1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

bool Under(std::string_view path, std::string_view point) {
  // The root needs its own case: in "/srv" the character after the point "/" is "s", so the test
  // below would reject it.
  if (point == "/") return true;
  return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace

std::vector<MountEntry> ParseMounts(std::string_view text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, point, type, options;
    // Fields are split before the escapes are undone, or a space in a mount point would break it
    // in two. Lines with fewer than four fields are skipped, and what follows the options is
    // ignored.
    if (fields >> source >> point >> type >> options) {
      mounts.push_back({Unescaped(source), Unescaped(point), type, options});
    }
  }
  return mounts;
}

std::optional<MountEntry> MountHolding(std::span<const MountEntry> mounts, std::string_view path) {
  std::optional<MountEntry> best;
  for (const auto& mount : mounts) {
    if (!Under(path, mount.point)) continue;
    // Every candidate is a leading part of the same path, so equal length means the same mount
    // point, and >= lets the later line win.
    if (!best || mount.point.size() >= best->point.size()) best = mount;
  }
  return best;
}

std::vector<std::string> NfsProblems(const MountEntry& mount) {
  if (mount.type != "nfs" && mount.type != "nfs4") return {};
  std::vector<std::string> problems;
  const std::string where = Quoted(mount.source) + " mounted at " + Quoted(mount.point);
  // Without a vers option the type decides, and both fallbacks are below 4.1 and so give the
  // version warning.
  const std::string version =
      Option(mount.options, "vers").value_or(mount.type == "nfs4" ? "4.0" : "3");
  if (!FromVersion41(version)) {
    problems.push_back("is on NFS version " + version + " (" + where + "): the nodes on other " +
                       "machines share its page files safely from NFS 4.1 on; mount it with " +
                       "vers=4.2 (or 4.1)");
  }
  // A missing option counts as "all", the client's default, and is warned about. The three checks
  // are independent, so one mount can give several problems, in this order.
  const std::string cache = Option(mount.options, "lookupcache").value_or("all");
  if (cache != "pos" && cache != "positive" && cache != "none") {
    problems.push_back("is on NFS (" + where + ") without lookupcache=positive: a page file " +
                       "made on one machine can stay unseen on another for half a minute, " +
                       "while the client trusts its cached \"no such file\"; mount it with " +
                       "-o lookupcache=positive");
  }
  const std::string locks = Option(mount.options, "local_lock").value_or("none");
  if (locks != "none") {
    problems.push_back("is on NFS (" + where + ") with local_lock=" + locks + ": its locks " +
                       "are this machine's alone, so nodes on other machines append to and " +
                       "rewrite the page files at the same moment and pages are lost or " +
                       "mixed; mount it without local_lock");
  }
  return problems;
}

void CheckSharedMount(Report& report, std::string_view what, std::string_view dosDir) {
  // Mount points are compared as text, so links in the path have to be resolved first.
  char* real = ::realpath(platform::HostPath(dosDir).c_str(), nullptr);
  if (real == nullptr) return;
  const std::string path = real;
  std::free(real);
  std::ifstream file("/proc/mounts");
  if (!file) return;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto mounts = ParseMounts(text);
  const auto mount = MountHolding(mounts, path);
  if (!mount) return;
  for (const auto& problem : NfsProblems(*mount)) {
    report.Warning(std::string(what) + " " + Where(dosDir) + " " + problem);
  }
}

}  // namespace lkpcheck
