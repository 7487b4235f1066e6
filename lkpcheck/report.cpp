#include "lkpcheck/report.h"

#include <cctype>

#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/notice.h"

namespace lkpcheck {

namespace {

constexpr std::string_view kWarning = "WARNING: ";
constexpr std::string_view kError = "ERROR: ";

}  // namespace

void Report::Section(std::string_view title) {
  // One line a section, so a healthy board's report fits one screen.
  body_.append(title);
  body_ += ":\n";
}

void Report::Info(std::string_view text) {
  body_ += "  ";
  body_.append(text);
  body_ += '\n';
}

void Report::Warning(std::string_view text) {
  ++warnings_;
  problems_.push_back(std::string(kWarning) + std::string(text));
  Info(problems_.back());
}

void Report::Error(std::string_view text) {
  ++errors_;
  problems_.push_back(std::string(kError) + std::string(text));
  Info(problems_.back());
}

std::string Report::Text() const {
  std::string text = body_;
  text += "\nSummary\n-------\n";
  text += errors_ > 0 ? "  The door would not start." : "  The door would start.";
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
  return platform::ShowControlBytes(text);
}

std::string Where(std::string_view dosPath) {
  std::string host = platform::HostPath(dosPath);
  if (!host.starts_with('/')) {
    const std::string here = platform::CurrentDirectory();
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
