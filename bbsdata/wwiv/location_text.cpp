/*
 * Turns an instance record's location code into the text shown for that place. Ranges and special
 * codes are tried first, then the table of fixed texts, and a code that none of them knows gets a
 * general answer. For a caller in a chain, the sub-location is the chain's number: chains.json is
 * read and parsed on each call, the entry looked up, and its description stripped of colour codes.
 * When a step of that lookup fails, the text falls back to plain "Chains".
 */
#include "bbsdata/wwiv/location_text.h"

#include <array>
#include <cctype>

#include "bbsdata/host_files.h"
#include "bbsdata/wwiv/json_value.h"
#include "bbsdata/wwiv/wwiv_board.h"

namespace bbsdata {
namespace {

// The locations by code, 0 to 49; empty where the code has no text.
constexpr std::array<std::string_view, 50> kLocations = {"Offline",
                                                         "Initializing BBS",
                                                         "Sending Email",
                                                         "Main Menu",
                                                         "Transfer Area",
                                                         "Chains",
                                                         "Network Transmission",
                                                         "GFiles",
                                                         "Running BeginDay",
                                                         "Executing Event",
                                                         "Normal Chat",
                                                         "SplitScreen Chat",
                                                         "ChatRoom",
                                                         "Logging On",
                                                         "Logging off",
                                                         "FullScreen Editor",
                                                         "In UEDIT",
                                                         "In CHAINEDIT",
                                                         "In BOARDEDIT",
                                                         "In DIREDIT",
                                                         "In GFILEEDIT",
                                                         "In CONFEDIT",
                                                         "In DOS",
                                                         "In Defaults",
                                                         "Rebooting",
                                                         "Reloading BBS data",
                                                         "Voting",
                                                         "In TimeBank",
                                                         "AutoMessage",
                                                         "Reading Messages",
                                                         "Changing User",
                                                         "In TEDIT",
                                                         "Reading All Mail",
                                                         "Resetting QSCAN pointers",
                                                         "In VOTEEDIT",
                                                         "Printing Voting Data",
                                                         "Resetting NAMES.LST",
                                                         "Leaving Feedback",
                                                         "Viewing Old Email",
                                                         "Posting a Message",
                                                         "Registering a Newuser",
                                                         "Reading Email",
                                                         "Downloading",
                                                         "Uploading",
                                                         "Bi-directional Transfer",
                                                         "Listing Net Info",
                                                         "In a terminal program",
                                                         "",
                                                         "Getting User ID",
                                                         "In QWK"};

bool IsColourCode(char c) {
  // The cast is needed because isdigit is undefined for negative values, which bytes from 0x80 up
  // are where char is signed.
  return c == '#' || std::isdigit(static_cast<unsigned char>(c));
}

}  // namespace

// Copies the text without its pipe colours, heart codes and ANSI colour sequences. Each branch
// moves i to the last byte of the code it drops, and the loop's own step then passes that byte. A
// code cut short by the end of the text is copied as it stands.
std::string WwivStripColours(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 27 && i + 1 < text.size()) {
      const std::string_view left = text.substr(i);
      // An ESC with no 'm' anywhere after it is left in the text. In ESC [ 1 ; 3 1 m the skip
      // below passes the digits and the semicolon and stops on the 'm'.
      if (left.size() >= 3 && left[1] == '[' && left.find('m') != std::string_view::npos) {
        while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
        continue;  // the letter ending the sequence goes too
      }
    }
    // Needs two code characters after the bar, so "|12" and "|#1" go, while "|1x" and a "|1" at
    // the end stay.
    if (text[i] == '|' && i + 2 < text.size() && IsColourCode(text[i + 1]) &&
        IsColourCode(text[i + 2])) {
      i += 2;
    } else if (text[i] == 3 && i + 1 < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Nothing comes back for text that is not JSON, a chain below 1, a missing "chains" or a number
// past the end of the list. Member() and At() also give null on a value of the wrong kind, so a
// document of another shape ends the same way.
std::optional<std::string> WwivChainDescription(std::string_view chainsJson, int chain) {
  const auto document = JsonValue::Parse(chainsJson);
  if (!document || chain < 1) return std::nullopt;
  const JsonValue* chains = document->Member("chains");
  if (!chains) return std::nullopt;
  // Chains count from 1 and the array from 0: chain 2 is element 1. The check for a chain below 1
  // has to come before this, as 0 - 1 would turn into a huge index.
  const JsonValue* entry = chains->At(static_cast<std::size_t>(chain - 1));
  if (!entry) return std::nullopt;
  const JsonValue* description = entry->Member("description");
  // An entry without a usable description still counts as found, so the caller keeps its "Chains:
  // Door: " prefix. The temporary string lives until the call has returned, which makes passing it
  // as a view sound.
  return WwivStripColours(description ? description->String().value_or("") : "");
}

std::string WwivLocationText(std::string_view dataDir, const WwivInstanceRecord& record,
                             const platform::StopCheck& stop) {
  const std::uint16_t loc = record.Loc();
  // Both ends belong to the range: 5000 and 5009 are chat channels, while 5010 falls through to
  // the last line.
  if (loc >= kWwivLocFirstChannel && loc <= kWwivLocLastChannel) return "WWIV Chatroom";
  if (loc == kWwivLocWaiting) return "Waiting for Call";
  if (loc == kWwivLocChains) {
    // An unreadable file is no error here; the caller is still in a chain, just one without a
    // name.
    if (const auto json = ReadWwivFile(Below(dataDir, "chains.json"), stop)) {
      if (auto description = WwivChainDescription(*json, record.SubLoc())) {
        return "Chains: Door: " + *description;
      }
    }
    return "Chains";
  }
  // The size check must come first, as the code is read from a file and may be any 16-bit number;
  // 50 is already past the table.
  if (loc < kLocations.size() && !kLocations[loc].empty()) return std::string(kLocations[loc]);
  return "Unknown BBS Location!";
}

}  // namespace bbsdata
