/*
 * Builds the description of a board from the .ini files of its ctrl directory. LoadSbbsBoard needs
 * main.ini, while xtrn.ini and chat.ini only add programs and gurus, whose lists stay empty
 * without them. The result is a snapshot, but SbbsNodeProgramCode reads status.ini anew at each
 * call, finding it through the node directories gathered here.
 */
#include "bbsdata/synchronet/sbbs_board.h"

#include "bbsdata/host_files.h"
#include "bbsdata/synchronet/sbbs_ini.h"

namespace bbsdata {

std::string SbbsMainIniPath(std::string_view ctrlDir) {
  return Below(ctrlDir, "main.ini");
}

std::optional<SbbsBoard> LoadSbbsBoard(std::string_view ctrlDir) {
  const auto main = ReadSbbsIni(SbbsMainIniPath(ctrlDir));
  if (!main) return std::nullopt;
  SbbsBoard board;
  board.ctrlDir = WithSeparator(ctrlDir);
  board.name = main->Get("", "name").value_or("");
  board.sysop = main->Get("", "operator").value_or("");
  board.dataDir = Below(board.ctrlDir, main->Get("dir", "data").value_or("../data/"));
  for (const auto& key : main->Keys("node_dir")) {
    board.nodeDirs.push_back(Below(board.ctrlDir, main->Get("node_dir", key).value_or("")));
  }
  if (const auto xtrn = ReadSbbsIni(Below(ctrlDir, "xtrn.ini"))) {
    constexpr std::string_view kPrefix = "prog:";
    for (const auto& section : xtrn->Sections(kPrefix)) {
      // prog:SECTION:CODE
      const std::size_t colon = section.find(':', kPrefix.size());
      // In prog:MAIN:ONE the search starts at 5 and finds the colon at 9, which leaves ONE as the
      // code. A section without that colon is skipped and takes up no position in the list.
      if (colon == std::string::npos) continue;
      const std::string code = section.substr(colon + 1);
      board.programs.push_back({code, xtrn->Get(section, "name").value_or(code)});
    }
  }
  if (const auto chat = ReadSbbsIni(Below(ctrlDir, "chat.ini"))) {
    for (const auto& section : chat->Sections("guru:")) {
      board.gurus.push_back(chat->Get(section, "name").value_or(section.substr(5)));
    }
  }
  return board;
}

std::optional<std::string> SbbsNodeProgramCode(const SbbsBoard& board, int node,
                                               const platform::StopCheck& stop) {
  // Must come before node - 1 is used as an index: on a board with two nodes, 0 and 3 both give
  // nothing.
  if (node < 1 || node > board.NodeCount()) return std::nullopt;
  const auto status =
      ReadSbbsIni(Below(board.nodeDirs[static_cast<std::size_t>(node - 1)], "status.ini"), stop);
  if (!status) return std::nullopt;
  return status->Get("", "xtrn");
}

}  // namespace bbsdata
