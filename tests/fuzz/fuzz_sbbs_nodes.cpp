// Synchronet's node.dab, node.exb, name.dat and text.dat as the door reads
// them for a row. Input: one byte giving the node (1-8), then the four files,
// each after two bytes of length (low byte first). Each node record taken must be exactly the bytes
// at its place, decoded by the layout; a record whose status or action the host never writes must
// never be taken; texts must stay bounded and formatting the board's texts must never hand them to
// printf.

#include <cstddef>
#include <cstdint>

#include "bbsdata/synchronet/board_texts.h"
#include "bbsdata/synchronet/node_file.h"
#include "bbsdata/synchronet/node_message.h"
#include "bbsdata/synchronet/node_texts.h"
#include "bbsdata/synchronet/user_names.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::string& dir = fuzz::ScratchDir();
  const int node = data[0] % 8 + 1;
  std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  const std::string nodes = std::string(fuzz::NextPart(rest));
  const std::string exb = std::string(fuzz::NextPart(rest));
  const std::string names = std::string(fuzz::NextPart(rest));
  const std::string textDat = std::string(fuzz::NextPart(rest));
  fuzz::MakeDir(dir + "/user");
  fuzz::WriteFile(dir + "/node.dab", nodes);
  fuzz::WriteFile(dir + "/node.exb", exb);
  fuzz::WriteFile(dir + "/user/name.dat", names);

  auto file = bbsdata::OpenSbbsNodeFile(dir);
  fuzz::Check(file.has_value(), "node.dab did not open");
  const auto reading = bbsdata::ReadSbbsNodeRecord(*file, node);
  const std::size_t at = static_cast<std::size_t>(node - 1) * bbsdata::kSbbsNodeRecordBytes;
  const bool whole = nodes.size() >= at + bbsdata::kSbbsNodeRecordBytes;
  const auto plain = whole ? bbsdata::DecodeSbbsNodeRecord(nodes.substr(at)) : std::nullopt;
  switch (reading.result) {
    case bbsdata::SbbsNodeRead::kBeyondFile:
      fuzz::Check(!whole, "a whole record was taken for beyond the file");
      break;
    case bbsdata::SbbsNodeRead::kRead:
      fuzz::Check(plain && *plain == reading.record, "the record differs from its bytes");
      fuzz::Check(bbsdata::EncodeSbbsNodeRecord(reading.record) ==
                      nodes.substr(at, bbsdata::kSbbsNodeRecordBytes),
                  "the record does not encode back to its bytes");
      break;
    case bbsdata::SbbsNodeRead::kUnreadable:
      fuzz::Check(whole && !plain, "a valid record was not taken");
      break;
  }

  const auto texts = bbsdata::SbbsTexts::FromFiles(textDat, {});
  bbsdata::SbbsBoard board;
  board.ctrlDir = dir + "/";
  board.dataDir = dir + "/";
  board.sysop = "Sysop";
  board.nodeDirs.assign(8, dir + "/");
  const std::string name = bbsdata::SbbsUserName(board.dataDir, reading.record.UserOn());
  fuzz::Check(name.size() <= bbsdata::kSbbsAliasBytes, "a name longer than its field");
  const std::string activity = bbsdata::SbbsNodeActivity(board, texts, reading.record, node);
  const std::string status = bbsdata::SbbsNodeStatusText(texts, reading.record, name);
  // A page signed with the name and carrying the texts: its only codes are
  // the push and pop that keep an '@' from opening an @-code.
  const std::string page = bbsdata::SbbsPlainMessageText(name + activity + status);
  for (std::size_t i = 0; i < page.size(); ++i) {
    const auto c = static_cast<unsigned char>(page[i]);
    if (c == 1) {
      fuzz::Check(i + 1 < page.size() && (page[i + 1] == '+' || page[i + 1] == '-'),
                  "a Ctrl-A code in a page");
      ++i;
      continue;
    }
    fuzz::Check(c >= 0x20 && c != 0x7F, "a control byte in a page");
    if (c == '@' && page.find('@', i + 1) != std::string::npos && i + 1 < page.size() &&
        page[i + 1] != 1 && page[i + 1] != '@') {
      const std::string_view body =
          std::string_view(page).substr(i + 1, page.find('@', i + 1) - i - 1);
      fuzz::Check((body[0] >= '0' && body[0] <= '9') ||
                      body.find_first_of(" \t\r\n") != std::string_view::npos,
                  "an @-code in a page");
    }
  }
  for (const std::string& shown :
       {bbsdata::SbbsStripControl(activity), bbsdata::SbbsStripControl(status)}) {
    for (char c : shown) {
      fuzz::Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control byte is shown");
    }
  }
  return 0;
}
