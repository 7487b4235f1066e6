#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool NameExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` whose name equals `name` ignoring ASCII case; the
// smallest such name in byte order when there are several.
std::optional<std::string> MatchInDirectory(const std::string& directory, std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (!EqualsIgnoringCase(entryName, name)) continue;
    if (!best || entryName < *best) best = std::string(entryName);
  }
  ::closedir(dir);
  return best;
}

// Splits on either separator; empty components (from repeated separators)
// are dropped.
std::vector<std::string_view> Components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

std::string HostPath(std::string_view dosPath) {
  if (dosPath.empty()) return {};

  // The drive, mapped to its directory or dropped.
  std::string prefix;
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
    char letter = rest[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const std::string variable = std::string("DOSDRIVE_") + letter;
    if (const char* value = std::getenv(variable.c_str())) prefix = value;
    rest.remove_prefix(2);
  }

  // The root, when the mapped drive or the path itself starts with one.
  const bool absolute =
      prefix.empty() ? (!rest.empty() && IsSeparator(rest.front())) : IsSeparator(prefix.front());
  const bool trailing = EndsWithSeparator(rest) || (rest.empty() && EndsWithSeparator(prefix));

  std::vector<std::string_view> parts = Components(prefix);
  for (std::string_view part : Components(rest)) parts.push_back(part);

  std::string result = absolute ? "/" : "";
  bool resolvable = true;  // false once a component named nothing
  for (std::string_view part : parts) {
    // The directory this component is looked up in.
    const std::string directory = result.empty() ? std::string(".") : result;
    if (!result.empty() && result.back() != '/') result += '/';
    std::string candidate = result + std::string(part);
    if (resolvable && part != "." && part != ".." && !NameExists(candidate)) {
      if (std::optional<std::string> match = MatchInDirectory(directory, part)) {
        candidate = result + *match;
      } else {
        resolvable = false;  // nothing below a missing name can exist
      }
    }
    result = std::move(candidate);
  }
  if (trailing && !result.empty() && result.back() != '/') result += '/';
  if (result.empty()) result = ".";  // "C:" alone: the current directory
  return result;
}

}  // namespace platform
