#pragma once
// The checker's report: sections of plain-text lines, some of them problems.
// An error is a mistake that keeps the door from starting; a warning one
// that makes it show or do less than the sysop meant.

#include <string>
#include <string_view>
#include <vector>

namespace lkpcheck {

class Report {
 public:
  void Section(std::string_view title);
  void Info(std::string_view text);
  // The text after "; " on the line before, when that is an info line; else
  // a line of its own.
  void Also(std::string_view text);
  void Warning(std::string_view text);
  void Error(std::string_view text);

  int Warnings() const { return warnings_; }
  int Errors() const { return errors_; }
  const std::vector<std::string>& Problems() const { return problems_; }

  // Every section, then a summary repeating the problems.
  std::string Text() const;

 private:
  void EndSection();
  void Problem(std::string text);

  std::string body_;
  std::string title_;  // the section whose first line is still to come
  bool lastIsInfo_ = false;
  std::vector<std::string> problems_;
  int warnings_ = 0;
  int errors_ = 0;
};

// A DOS-style path as the host names it (/srv/bbs/NODE3 for
// /srv/bbs\NODE3); one with a drive letter also as written:
// C:\BBS\NODE3 (/srv/bbs/BBS/NODE3).
std::string Where(std::string_view dosPath);

// A text in double quotes, control bytes shown as \xNN.
std::string Quoted(std::string_view text);

// The text with control bytes written as \xNN, safe on a terminal. The
// report is read on the sysop's terminal, not in CP437: C0 controls, DEL and
// the C1 controls 0x80 to 0x9F are escaped, whether they stand alone (a
// CP437 letter such as 0x82, or an 8-bit CSI 0x9B) or are UTF-8 for
// U+0080 to U+009F; a UTF-8 character from U+00A0 up stays as it is, and so
// does any other byte.
std::string Escaped(std::string_view text);

}  // namespace lkpcheck
