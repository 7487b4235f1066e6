/*
 * Parses .ini text in one pass into an index and answers look-ups from that index. Parse splits
 * the lines into entries and hands them to Add, which files each under its section's slot: slot 0
 * is for the part before the first header, slot i + 1 for section i. SectionIndex turns a name
 * into that number for Get and Keys. A section that repeats an earlier name has its own slot, but
 * the name leads to the first one, so the later keys are not found.
 */
#include "bbsdata/synchronet/sbbs_ini.h"

#include <chrono>

#include "bbsdata/host_files.h"
#include "platform/share_file.h"
#include "platform/text_case.h"

namespace bbsdata {
namespace {

constexpr std::chrono::milliseconds kOpenWait{1000};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The -1 for any other character is what ends the digit loop of a \x escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// C escapes, as the host's reader undoes them in "key : value" lines.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        // Two hex digits at most, as the host's reader takes them.
        int value = 0;
        // \x41 gives 4 * 16 + 1 = 65, 'A', and a third digit would be plain text. With no digit
        // after the x, the value stays 0 and a zero byte is added.
        for (int n = 0; n < 2 && i + 1 < s.size() && HexValue(s[i + 1]) >= 0; ++n) {
          value = value * 16 + HexValue(s[++i]);
        }
        out += static_cast<char>(value);
        break;
      }
      default:
        // Takes one to three octal digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65. Any other
        // character stands for itself, which also covers an escaped backslash or quote.
        if (c >= '0' && c <= '7') {
          int value = c - '0';
          for (int n = 0; n < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++n) {
            value = value * 8 + (s[++i] - '0');
          }
          out += static_cast<char>(value);
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace

bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && platform::UpperCase(a) == platform::UpperCase(b);
}

// Both indexes store entries_.size() before the push_back, which is the position the entry is
// about to take. entriesOf_ lists a repeated key each time, while try_emplace keeps the first, so
// Keys can return a key twice and Get still gives its first value.
void SbbsIni::Add(Entry entry) {
  const auto slot = static_cast<std::size_t>(entry.section + 1);
  entriesOf_[slot].push_back(entries_.size());
  keyIn_[slot].try_emplace(platform::UpperCase(entry.key), entries_.size());
  entries_.push_back(std::move(entry));
}

SbbsIni SbbsIni::Parse(std::string_view text) {
  SbbsIni ini;
  // Slot 0 must exist before any header is seen, because keys may come first and section is still
  // -1 then.
  ini.entriesOf_.resize(1);
  ini.keyIn_.resize(1);
  int section = -1;
  bool ended = false;
  ForEachLine(text, [&](std::string_view raw) {
    if (ended) return;
    std::string_view line = TrimLeft(raw);
    if (line.starts_with('!') && SameWithoutCase(TrimRight(line), "!eof")) {
      ended = true;
      return;
    }
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      // The last bracket closes the name, so [a]b] is named a]b. A header with no closing bracket
      // is dropped, and the keys after it still go to the section before it.
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) return;
      ini.sections_.emplace_back(TrimRight(TrimLeft(line.substr(1, close - 1))));
      section = static_cast<int>(ini.sections_.size()) - 1;
      ini.sectionByName_.try_emplace(platform::UpperCase(ini.sections_.back()), section);
      // Both vectors grow with sections_, one slot per header, even for a repeated name; Add
      // relies on this when it indexes them by section + 1.
      ini.entriesOf_.emplace_back();
      ini.keyIn_.emplace_back();
      return;
    }
    const std::size_t equal = line.find('=');
    const std::size_t colon = line.find(':');
    // Whichever separator comes first decides the form: in "a = b:c" the '=' does and the value is
    // taken as written, in "a : b=c" the colon does and the value is unescaped.
    const bool literal =
        colon != std::string_view::npos && (equal == std::string_view::npos || colon < equal);
    const std::size_t split = literal ? colon : equal;
    if (split == std::string_view::npos) return;
    Entry entry{section, std::string(TrimRight(line.substr(0, split))), {}};
    std::string_view value = TrimLeft(line.substr(split + 1));
    if (literal) {
      if (value.size() >= 1 && value.front() == '"') {
        value.remove_prefix(1);
        const std::size_t quote = value.rfind('"');
        if (quote != std::string_view::npos) value = value.substr(0, quote);
      }
      // Comes after the quotes are cut, so a quote produced by \x22 stays part of the value.
      entry.value = Unescape(value);
    } else {
      entry.value = std::string(TrimRight(value));
    }
    // The host's reader stops a value at a 0xFF byte.
    entry.value = entry.value.substr(0, entry.value.find('\xFF'));
    ini.Add(std::move(entry));
  });
  return ini;
}

int SbbsIni::SectionIndex(std::string_view section) const {
  if (section.empty()) return -1;
  const auto found = sectionByName_.find(platform::UpperCase(section));
  return found == sectionByName_.end() ? -2 : found->second;
}

std::optional<std::string> SbbsIni::Get(std::string_view section, std::string_view key) const {
  const int index = SectionIndex(section);
  // Has to be tested before the + 1 below: -1 becomes slot 0, but -2 would become a huge index
  // once cast to size_t.
  if (index == -2) return std::nullopt;
  const auto& keys = keyIn_[static_cast<std::size_t>(index + 1)];
  const auto found = keys.find(platform::UpperCase(key));
  if (found == keys.end()) return std::nullopt;
  return entries_[found->second].value;
}

std::vector<std::string> SbbsIni::Keys(std::string_view section) const {
  const int index = SectionIndex(section);
  std::vector<std::string> keys;
  if (index == -2) return keys;
  for (std::size_t entry : entriesOf_[static_cast<std::size_t>(index + 1)]) {
    keys.push_back(entries_[entry].key);
  }
  return keys;
}

std::vector<std::string> SbbsIni::Sections(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const auto& name : sections_) {
    if (name.size() >= prefix.size() && SameWithoutCase(name.substr(0, prefix.size()), prefix)) {
      names.push_back(name);
    }
  }
  return names;
}

std::optional<SbbsIni> ReadSbbsIni(std::string_view path, const platform::StopCheck& stop) {
  auto file = platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyWrite,
                                   kOpenWait, stop);
  if (!file) return std::nullopt;
  auto text = ReadWhole(*file);
  if (!text) return std::nullopt;
  return SbbsIni::Parse(*text);
}

}  // namespace bbsdata
