/*
 * Collects the host's texts into one table indexed by text.dat position, and prepares them for
 * display. The stock texts fill the table first, then the entries read from text.dat replace them
 * by position, and text.ini replaces them by name last, so the later source wins. Get hands out
 * the raw text, with attribute codes and printf conversions still in it. SbbsFormat puts in the
 * arguments and SbbsStripControl takes out the codes; neither needs the table.
 */
#include "bbsdata/synchronet/board_texts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "bbsdata/host_files.h"
#include "bbsdata/synchronet/sbbs_ini.h"
#include "platform/share_file.h"

namespace bbsdata {
namespace {

// Ties the two ways of finding a text together: id is its position in text.dat, name its key in
// text.ini. The loops that fill the table walk these rows, so an SbbsText without a row would read
// as an empty string.
struct StockText {
  SbbsText id;
  std::string_view name;
  std::string_view text;
};

// As the stock ctrl/text.dat has them (attribute codes included).
constexpr StockText kStock[] = {
    {SbbsText::kNodeNotInUse, "NodeNIsNotInUse", "\r\n\1_\1w\1hNode %d is not in use.\r\n"},
    {SbbsText::kCantPageNode, "CantPageNode", "\r\n\1r\1h\1iDon't bug %s.\1n\r\n"},
    {SbbsText::kNoNeedToSendMsgToSelf, "NoNeedToSendMsgToSelf",
     "\r\nThere's no need to send a message to yourself.\r\n"},
    {SbbsText::kNodeMsgFmt, "NodeMsgFmt",
     "\7\1_\1w\1hNode %2d: \1U%s\1u sent you a message:\r\n\1w\1h\x01"
     "4%s\1n\r\n"},
    {SbbsText::kUnknownUser, "UNKNOWN_USER", "UNKNOWN USER"},
    {SbbsText::kStatusWaiting, "NodeStatusWaitingForCall", "Waiting for connection"},
    {SbbsText::kStatusLogon, "NodeStatusLogon", "At login prompt"},
    {SbbsText::kStatusNewUser, "NodeStatusNewUser", "New user applying for access"},
    {SbbsText::kStatusOffline, "NodeStatusOffline", "Offline"},
    {SbbsText::kStatusEventWaiting, "NodeStatusEventWaiting",
     "Waiting for all nodes to become inactive"},
    {SbbsText::kStatusEventRunning, "NodeStatusEventRunning", "Running external event"},
    {SbbsText::kStatusEventLimbo, "NodeStatusEventLimbo",
     "Waiting for node %u to finish external event"},
    {SbbsText::kStatusLogout, "NodeStatusLogout", "Logging out \1h%s"},
    {SbbsText::kActivityMainMenu, "NodeActivityMainMenu", "at main menu"},
    {SbbsText::kActivityReadingMsgs, "NodeActivityReadingMsgs", "reading messages"},
    {SbbsText::kActivityReadingMail, "NodeActivityReadingMail", "reading mail"},
    {SbbsText::kActivitySendingMail, "NodeActivitySendingMail", "sending mail"},
    {SbbsText::kActivityReadingTextFiles, "NodeActivityReadingTextFiles", "reading text files"},
    {SbbsText::kActivityReadingSentMail, "NodeActivityReadingSentMail", "reading sent mail"},
    {SbbsText::kActivityPostingMsg, "NodeActivityPostingMsg", "posting message"},
    {SbbsText::kActivityAutoMsg, "NodeActivityAutoMsg", "posting auto-message"},
    {SbbsText::kActivityXtrnMenu, "NodeActivityXtrnMenu", "at external program menu"},
    {SbbsText::kActivityRunningXtrn, "NodeActivityRunningXtrn", "running"},
    {SbbsText::kActivitySettings, "NodeActivitySettings", "changing settings"},
    {SbbsText::kActivityFileMenu, "NodeActivityFileMenu", "at file menu"},
    {SbbsText::kActivityDownloadingFile, "NodeActivityDownloadingFile", "downloading files"},
    {SbbsText::kActivityUploadingFile, "NodeActivityUploadingFile", "uploading files"},
    {SbbsText::kActivityBiXferFile, "NodeActivityBiXferFile", "transferring files bidirectional"},
    {SbbsText::kActivityListingFiles, "NodeActivityListingFiles", "listing files"},
    {SbbsText::kActivityLoggingOn, "NodeActivityLoggingOn", "logging on"},
    {SbbsText::kActivityLocalChat, "NodeActivityLocalChat", "chatting with %s"},
    {SbbsText::kActivityChatChannel, "NodeActivityChatChannel", "in multinode chat channel %d"},
    {SbbsText::kActivityGlobalChat, "NodeActivityGlobalChat", "in multinode global chat channel"},
    {SbbsText::kActivityChatMenu, "NodeActivityChatMenu", "in chat section"},
    {SbbsText::kActivitySysop, "NodeActivitySysop", "performing sysop activity"},
    {SbbsText::kActivityQwkMenu, "NodeActivityQWKmenu", "transferring QWK packet"},
    {SbbsText::kActivityNodeChat, "NodeActivityNodeChat", "chatting with node %u"},
    {SbbsText::kActivityPagingNode, "NodeActivityPagingNode", "paging node %u for private chat"},
    {SbbsText::kActivityRetrievingFile, "NodeActivityRetrievingFile",
     "retrieving file from device #%d"},
    {SbbsText::kActivityCustom, "NodeActivityCustom", "performing custom activity"},
};

// Relies on kActivityCustom being the highest position (923, so 924 slots). An id placed after it
// would index past the end of the table.
constexpr std::size_t kSlots = static_cast<std::size_t>(SbbsText::kActivityCustom) + 1;
constexpr std::size_t kLineBound = 256;  // the host reads text.dat with fgets(256)
constexpr std::size_t kMaxItem = 2000;   // and joins continued lines up to about this
constexpr std::chrono::milliseconds kOpenWait{1000};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// text.dat's lines as fgets(256) reads them, line feeds kept.
class LineReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string& line) {
    if (text_.empty()) return false;
    // fgets(256) stores at most 255 characters. The rest of a longer line comes back as the next
    // line, and so may count as the next entry.
    std::size_t end = std::min(text_.size(), kLineBound - 1);
    const std::size_t lf = text_.substr(0, end).find('\n');
    if (lf != std::string_view::npos) end = lf + 1;
    line.assign(text_.substr(0, end));
    text_.remove_prefix(end);
    return true;
  }

 private:
  std::string_view text_;
};

// One entry as the host's readtext() takes it; nothing when the entry is a
// comment or has no quotes (the host then uses its built-in text).
std::optional<std::string> ReadEntry(LineReader& lines, bool& ended) {
  // Sets ended only when the lines run out. A comment or a line without quotes also gives nothing
  // but leaves ended alone, so the caller still counts it as a position.
  std::string buf;
  if (!lines.Next(buf)) {
    ended = true;
    return std::nullopt;
  }
  if (buf.starts_with('#')) return std::nullopt;
  std::size_t quote = buf.rfind('"');
  if (quote == std::string::npos) return std::nullopt;
  while (quote + 1 < buf.size() && buf[quote + 1] == '\\' && buf.size() < kMaxItem) {
    std::string next;
    if (!lines.Next(next)) {
      ended = true;
      return std::nullopt;
    }
    const std::size_t open = next.find('"');
    // A line without a quote adds nothing; buf still ends in its continuation mark, so the search
    // goes on with the line after.
    if (open == std::string::npos) continue;
    buf = buf.substr(0, quote) + next.substr(open + 1);
    quote = buf.rfind('"');
    if (quote == std::string::npos) break;
  }
  // Cuts the closing quote and all that follows it, such as a trailing comment.
  if (quote != std::string::npos) buf.resize(quote);

  std::string out;
  // Starts at 1 because the first character is taken to be the opening quote.
  for (std::size_t i = 1; i < buf.size();) {
    if (buf[i] != '\\') {
      out += buf[i++];
      continue;
    }
    ++i;
    // "\010" is therefore byte 10, not 8, and "\1h" is Ctrl-A followed by an h.
    if (i < buf.size() && IsDigit(buf[i])) {  // decimal, not octal
      int value = 0;
      for (std::size_t j = i; j < buf.size() && IsDigit(buf[j]); ++j) {
        value = value * 10 + (buf[j] - '0');
      }
      out += static_cast<char>(value);
      for (int n = 0; n < 3 && i < buf.size() && IsDigit(buf[i]); ++n) ++i;
      continue;
    }
    // A lone backslash at the end of the entry is dropped.
    if (i >= buf.size()) break;
    const char c = buf[i++];
    switch (c) {
      case 'x': {
        int value = 0;
        // The first character after the x is used up even when it is no hex digit and then counts
        // as 0; the second is taken only if it is one. "\x4g" gives byte 4 and then a g.
        for (int n = 0; n < 2 && i < buf.size(); ++n) {
          const int digit = HexDigit(buf[i]);
          if (n > 0 && digit < 0) break;
          ++i;
          if (digit >= 0) value = value * 16 + digit;
        }
        out += static_cast<char>(value);
        break;
      }
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'a':
        out += '\a';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      // Covers the escaped quote and backslash, which stand for themselves.
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  auto file =
      platform::File::Open(path, platform::Access::kRead, platform::Share::kDenyWrite, kOpenWait);
  if (!file) return std::nullopt;
  return ReadWhole(*file);
}

}  // namespace

SbbsTexts::SbbsTexts() : texts_(kSlots) {
  for (const auto& stock : kStock) texts_[static_cast<std::size_t>(stock.id)] = stock.text;
}

// A file that cannot be opened becomes an empty string, which FromFiles treats as no file, so
// loading does not fail but falls back to the stock texts.
SbbsTexts SbbsTexts::Load(std::string_view ctrlDir) {
  const auto dat = ReadFileText(Below(ctrlDir, "text.dat"));
  const auto ini = ReadFileText(Below(ctrlDir, "text.ini"));
  return FromFiles(dat.value_or(""), ini.value_or(""));
}

SbbsTexts SbbsTexts::FromFiles(std::string_view textDat, std::string_view textIni) {
  SbbsTexts texts;
  if (!textDat.empty()) {
    LineReader lines(textDat);
    bool ended = false;
    std::vector<std::optional<std::string>> read;
    // Entries that are not used are read too, since a position is known only by counting from the
    // top.
    for (std::size_t i = 0; i < kSlots && !ended; ++i) read.push_back(ReadEntry(lines, ended));
    // Entries past the end of a short file, like comment lines, are the
    // host's built-in texts.
    texts.fromTextDat_ = true;
    for (const auto& stock : kStock) {
      const auto at = static_cast<std::size_t>(stock.id);
      if (at < read.size() && read[at]) texts.texts_[at] = *read[at];
    }
  }
  // Runs after text.dat so that its values win. fromTextDat_ is not touched: a board with only a
  // text.ini still reports false.
  if (!textIni.empty()) {
    const SbbsIni ini = SbbsIni::Parse(textIni);
    for (const auto& stock : kStock) {
      if (auto value = ini.Get("", stock.name))
        texts.texts_[static_cast<std::size_t>(stock.id)] = *value;
    }
  }
  return texts;
}

const std::string& SbbsTexts::Get(SbbsText id) const {
  return texts_[static_cast<std::size_t>(id)];
}

// Rebuilds each conversion from the parts it recognises and gives snprintf that piece alone, with
// an argument of the matching type. "Node %2d: %s" with 5 and "Bob" gives "Node  5: Bob".
std::string SbbsFormat(std::string_view format, const std::vector<SbbsArgument>& arguments) {
  constexpr int kMaxWidth = 200;
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width, precision and length as printf has them; only the flags
    // and numbers go into the one-conversion format built below.
    std::size_t j = i + 1;
    std::string piece = "%";
    while (j < format.size() &&
           std::string_view("-+ #0").find(format[j]) != std::string_view::npos) {
      piece += format[j++];
    }
    // Clamped at every digit, so a long run cannot overflow the int: "%9999d" goes 9, 99, 200,
    // 200. The bound also keeps padded numbers well inside the 512-byte buffer.
    auto number = [&] {
      int value = 0;
      while (j < format.size() && IsDigit(format[j]))
        value = std::min(kMaxWidth, value * 10 + (format[j++] - '0'));
      return value;
    };
    if (const int width = number(); width > 0) piece += std::to_string(width);
    std::optional<int> precision;
    if (j < format.size() && format[j] == '.') {
      ++j;
      // A dot without digits means precision 0, as in printf.
      precision = number();
    }
    // The length is skipped, not copied: integers are passed as long long, so "%lu" is rebuilt as
    // "%llu".
    while (j < format.size() &&
           std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
      ++j;
    // A conversion cut off by the end of the format gives nothing.
    if (j >= format.size()) break;
    const char conversion = format[j];
    i = j;
    // An unsupported conversion such as %f vanishes from the output and uses up no argument.
    if (std::string_view("diuxXcs").find(conversion) == std::string_view::npos) continue;
    const SbbsArgument* argument = next < arguments.size() ? &arguments[next++] : nullptr;
    if (argument == nullptr) continue;
    char buffer[512];
    if (conversion == 's') {
      if (precision) piece += "." + std::to_string(*precision);
      piece += 's';
      // A number given to %s is shown in decimal, while a string given to a numeric conversion
      // counts as 0.
      const std::string text = std::holds_alternative<std::string>(*argument)
                                   ? std::get<std::string>(*argument)
                                   : std::to_string(std::get<std::int64_t>(*argument));
      // snprintf cuts the result at 511 characters, so a longer argument is shortened.
      std::snprintf(buffer, sizeof buffer, piece.c_str(), text.c_str());
    } else {
      const long long value =
          std::holds_alternative<std::int64_t>(*argument) ? std::get<std::int64_t>(*argument) : 0;
      if (conversion == 'c') {
        piece += 'c';
        std::snprintf(buffer, sizeof buffer, piece.c_str(), static_cast<int>(value));
      } else {
        if (precision) piece += "." + std::to_string(*precision);
        piece += "ll";
        piece += conversion == 'i' ? 'd' : conversion;
        std::snprintf(buffer, sizeof buffer, piece.c_str(), value);
      }
    }
    out += buffer;
  }
  return out;
}

std::string SbbsStripControl(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    // The character after Ctrl-A is skipped along with it: "\1w\1hNode" gives "Node", and "ab\1<c"
    // gives "ac". A Ctrl-A with nothing behind it ends the text.
    if (text[i] == '\1') {
      ++i;
      if (i >= text.size() || text[i] == '\0' || text[i] == 'Z') break;
      if (text[i] == '<' && !out.empty()) out.pop_back();
    } else if (static_cast<unsigned char>(text[i]) >= ' ' && text[i] != '\x7F') {
      // Comparing as unsigned keeps the bytes from 0x80 up, which would be negative where char is
      // signed.
      out += text[i];
    }
  }
  return out;
}

}  // namespace bbsdata
