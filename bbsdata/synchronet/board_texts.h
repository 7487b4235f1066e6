#pragma once
// The texts Synchronet shows that the door shows too, as the board has them:
// ctrl/text.dat (each entry a C-style quoted string, entries counted by
// position), then ctrl/text.ini's overrides by name, and the stock text.dat
// text for any the board does not have.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bbsdata {

// The texts' positions in text.dat, counted from 0 (the number in the
// file's comments less one).
enum class SbbsText : int {
  kNodeNotInUse = 526,
  kCantPageNode = 528,
  kNoNeedToSendMsgToSelf = 534,
  kNodeMsgFmt = 536,
  kUnknownUser = 547,
  kStatusWaiting = 729,
  kStatusLogon,
  kStatusNewUser,
  kStatusOffline,
  kStatusEventWaiting,
  kStatusEventRunning,
  kStatusEventLimbo,
  kStatusLogout = 777,
  kActivityMainMenu = 897,
  kActivityReadingMsgs,
  kActivityReadingMail,
  kActivitySendingMail,
  kActivityReadingTextFiles,
  kActivityReadingSentMail,
  kActivityPostingMsg,
  kActivityAutoMsg,
  kActivityXtrnMenu,
  kActivityRunningXtrn,
  kActivitySettings,
  kActivityFileMenu,
  kActivityDownloadingFile,
  kActivityUploadingFile,
  kActivityBiXferFile,
  kActivityListingFiles,
  kActivityLoggingOn,
  kActivityLocalChat,
  kActivityChatChannel,
  kActivityGlobalChat,
  kActivityChatMenu,
  kActivitySysop,
  kActivityQwkMenu,
  kActivityNodeChat,
  kActivityPagingNode,
  kActivityRetrievingFile,
  kActivityCustom,
};

class SbbsTexts {
 public:
  // The stock texts.
  SbbsTexts();

  // The board's texts from its ctrl directory; stock ones where it has
  // none (no text.dat, or a text.dat too short).
  static SbbsTexts Load(std::string_view ctrlDir);

  // The same from the files' contents (empty: no such file).
  static SbbsTexts FromFiles(std::string_view textDat, std::string_view textIni);

  const std::string& Get(SbbsText id) const;

  // Where the texts came from, for reports.
  bool FromTextDat() const { return fromTextDat_; }

 private:
  std::vector<std::string> texts_;  // by position, only the ones we use filled
  bool fromTextDat_ = false;
};

// Formats a text of the host with printf-style conversions (%d, %u, %s and
// their flags and widths) without handing the board's text to printf: each
// conversion takes the next argument; a conversion without one gives
// nothing; "%%" is a percent sign.
using SbbsArgument = std::variant<std::int64_t, std::string>;
std::string SbbsFormat(std::string_view format, const std::vector<SbbsArgument>& arguments);

// The text without the host's attribute codes (Ctrl-A and the character
// after it; Ctrl-A Z ends the text, Ctrl-A < takes back the character before
// it) and without other control bytes, as the host strips them.
std::string SbbsStripControl(std::string_view text);

}  // namespace bbsdata
