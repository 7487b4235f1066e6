/*
 * Builds the report as one growing string, and keeps a copy of each problem for the summary that
 * Text() appends. A section's title is held back until the next line decides its place: an info
 * line shares the title's line, while a problem or another section pushes the title onto a line of
 * its own. Escaped, Quoted and Where prepare text from outside for display; Report itself adds
 * text as given, so callers must escape first.
 */
#include "lkpcheck/report.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/dos_path.h"
#include "platform/environment.h"

namespace lkpcheck {

namespace {

constexpr std::string_view kWarning = "WARNING: ";
constexpr std::string_view kError = "ERROR: ";

struct Utf8Char {
  std::uint32_t code = 0;
  std::size_t length = 0;  // 0: no valid UTF-8 character starts here
};

// The UTF-8 character the bytes start with (shortest form, no surrogate).
Utf8Char Utf8At(std::string_view bytes) {
  // Reads the first byte unchecked, so the view must not be empty; Escaped calls this only while
  // bytes remain.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards only codes past U+10FFFF, so neither
  // counts as a lead byte. For C2 9B the lead gives 2, and the loop makes 2 << 6 | 0x1B = 0x9B.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return {};
  return {code, length};
}

}  // namespace

// The title before this one is written out first, so a section that received no lines still
// appears in the report.
void Report::Section(std::string_view title) {
  EndSection();
  lastIsInfo_ = false;
  title_ = std::string(title) + ":";
}

void Report::EndSection() {
  if (title_.empty()) return;
  body_ += title_ + "\n";
  title_.clear();
}

void Report::Info(std::string_view text) {
  // A section's title starts its first line, so a healthy board's report
  // fits one screen; a problem keeps its own line, as the summary shows it.
  if (!title_.empty()) {
    body_ += title_ + " ";
    title_.clear();
  } else {
    body_ += "  ";
  }
  body_.append(text);
  body_ += '\n';
  lastIsInfo_ = true;
}

void Report::Also(std::string_view text) {
  if (!lastIsInfo_ || !title_.empty()) {
    Info(text);
    return;
  }
  // Info ended the body with a newline, which is taken off to continue that line. lastIsInfo_
  // stays true, so several calls in a row extend the same line.
  body_.pop_back();
  body_ += "; ";
  body_.append(text);
  body_ += '\n';
}

void Report::Problem(std::string text) {
  EndSection();
  lastIsInfo_ = false;
  problems_.push_back(std::move(text));
  body_ += "  " + problems_.back() + "\n";
}

void Report::Warning(std::string_view text) {
  ++warnings_;
  Problem(std::string(kWarning) + std::string(text));
}

void Report::Error(std::string_view text) {
  ++errors_;
  Problem(std::string(kError) + std::string(text));
}

// Works on a copy and leaves a pending title pending, so the report can be read midway and then
// continued. Errors alone decide whether the door would start; warnings are only counted.
std::string Report::Text() const {
  std::string text = body_;
  if (!title_.empty()) text += title_ + "\n";
  text += errors_ > 0 ? "Summary: The door would not start." : "Summary: The door would start.";
  if (problems_.empty()) {
    text += " No problems found.\n";
    return text;
  }
  text += " " + std::to_string(errors_) + (errors_ == 1 ? " error, " : " errors, ") +
          std::to_string(warnings_) + (warnings_ == 1 ? " warning:\n" : " warnings:\n");
  for (const auto& problem : problems_) text += "  " + problem + "\n";
  return text;
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  const auto escape = [&](unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    escaped += hex;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        escape(c);
      } else {
        escaped += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const Utf8Char character = Utf8At(text.substr(i));
    if (character.length == 0) {
      if (c < 0xA0) {
        escape(c);
      } else {
        escaped += static_cast<char>(c);
      }
      // Only one byte is passed over, so the bytes after a broken lead are judged afresh: in a cut
      // E2 82 the E2 stays and the 82 is escaped.
      ++i;
      continue;
    }
    // A valid character is kept or escaped as a whole, by its code and not its bytes: C3 A9 is
    // U+00E9 and stays, C2 9B is U+009B and becomes \xC2\x9B.
    for (std::size_t k = 0; k < character.length; ++k) {
      if (character.code >= 0xA0) {
        escaped += text[i + k];
      } else {
        escape(static_cast<unsigned char>(text[i + k]));
      }
    }
    i += character.length;
  }
  return escaped;
}

std::string Where(std::string_view dosPath) {
  std::string host = platform::HostPath(dosPath);
  if (!host.starts_with('/')) {
    const std::string here = platform::CurrentDirectory();
    // An empty path gives the current directory itself, "./x" loses its dot and keeps the slash,
    // and "x" gets a slash put before it.
    host = here + (host.empty() || host.starts_with("./") ? host.substr(host.empty() ? 0 : 1)
                                                          : "/" + host);
  }
  // Paths come from files and the environment: no control byte of theirs
  // reaches the sysop's terminal. A path is shown once, as Linux names it;
  // a drive letter's mapping (DOSDRIVE_X) is worth seeing beside it.
  const bool drive = dosPath.size() >= 2 && dosPath[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(dosPath[0]));
  if (drive && host != dosPath) return Escaped(dosPath) + " (" + Escaped(host) + ")";
  return Escaped(host);
}

std::string Quoted(std::string_view text) {
  return "\"" + Escaped(text) + "\"";
}

}  // namespace lkpcheck
