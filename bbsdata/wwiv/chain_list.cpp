/*
 * Turns the text of chains.json into a list of chains and answers questions about them. One table
 * ties each exec mode to its word in the file and its name in the chain editor, and is searched in
 * either direction. Whether a command line runs lkp is judged from its text alone, by splitting it
 * into words.
 */
#include "bbsdata/wwiv/chain_list.h"

#include <array>

#include "bbsdata/host_files.h"
#include "bbsdata/wwiv/json_value.h"

namespace bbsdata {
namespace {

struct ModeName {
  WwivExecMode mode;
  std::string_view word;   // in chains.json
  std::string_view shown;  // in the chain editor (bbs/chnedit.cpp)
};

// As sdk/chains_cereal.h spells them, in its order.
constexpr std::array<ModeName, 7> kModes = {{
    {WwivExecMode::kSocket, "none", "DOOR32 (Socket)"},
    {WwivExecMode::kDos, "DOS", "Emulate DOS Interrupts"},
    {WwivExecMode::kFossil, "FOSSIL", "SyncFoss"},
    {WwivExecMode::kStdio, "STDIO", "STDIO"},
    {WwivExecMode::kNetFoss, "NETFOSS", "NetFoss"},
    {WwivExecMode::kListenPort, "SOCK_PORT", "Listen Socket Port"},
    {WwivExecMode::kUnixSocket, "SOCK_UNIX", "Listen UNIX Socket"},
}};

// The match is exact, letter case included; an empty word, as from a missing member, falls through
// to the default.
WwivExecMode ModeOf(std::string_view word) {
  for (const auto& m : kModes) {
    if (m.word == word) return m.mode;
  }
  return WwivExecMode::kSocket;
}

std::string StringMember(const JsonValue& entry, std::string_view name) {
  const JsonValue* value = entry.Member(name);
  return value ? value->String().value_or("") : "";
}

}  // namespace

// Only a text that does not parse or has no "chains" array gives nothing; an empty array gives an
// empty list.
std::optional<std::vector<WwivChain>> WwivChains(std::string_view chainsJson) {
  const auto document = JsonValue::Parse(chainsJson);
  if (!document) return std::nullopt;
  const JsonValue* chains = document->Member("chains");
  if (!chains || chains->GetKind() != JsonValue::Kind::kArray) return std::nullopt;
  std::vector<WwivChain> out;
  for (std::size_t i = 0; i < chains->Size(); ++i) {
    const JsonValue& entry = *chains->At(i);
    WwivChain chain;
    chain.filename = StringMember(entry, "filename");
    chain.description = StringMember(entry, "description");
    chain.execMode = ModeOf(StringMember(entry, "exec_mode"));
    const JsonValue* multi = entry.Member("multi_user");
    chain.multiUser = multi && multi->Bool().value_or(false);
    // No entry is skipped, even one without members, because a chain's number is its position in
    // the list.
    out.push_back(std::move(chain));
  }
  return out;
}

std::string WwivChainsPath(std::string_view dataDir) {
  return Below(dataDir, "chains.json");
}

std::string_view WwivExecModeName(WwivExecMode mode) {
  for (const auto& m : kModes) {
    if (m.mode == mode) return m.shown;
  }
  return "?";
}

// Shell separators end a word just as blanks do: "cd /d;lkp x" splits into "cd", "/d", "lkp" and
// "x", and the third one matches.
bool WwivChainRunsLkp(std::string_view filename) {
  std::size_t i = 0;
  while (i < filename.size()) {
    const std::size_t start = filename.find_first_not_of(" \t;&|()", i);
    if (start == std::string_view::npos) break;
    const std::size_t end = filename.find_first_of(" \t;&|()", start);
    const std::string_view word = filename.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The length test comes first so that size() - 4 cannot wrap round on a short word.
    if (word == "lkp" || (word.size() > 4 && word.substr(word.size() - 4) == "/lkp")) return true;
    if (end == std::string_view::npos) break;
    i = end;
  }
  return false;
}

}  // namespace bbsdata
