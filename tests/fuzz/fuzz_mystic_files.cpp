// Mystic's mystic.dat and chat<N>.dat as the door reads them, and the
// node message it writes. Input: one byte giving the node (1-8), then
// mystic.dat, the node's chat<N>.dat and a page's text, each after two bytes
// of length (low byte first). A board is taken only from a record of the
// known version and size, its paths below the root unless absolute; a chat
// record taken must be the bytes at its place, its texts within their
// fields; the page written must be one whole record in the host's form, and
// no name in it may hold a pipe code or a control byte.

#include <cstddef>
#include <cstdint>

#include "bbsdata/mystic/chat_file.h"
#include "bbsdata/mystic/mystic_board.h"
#include "bbsdata/mystic/mystic_records.h"
#include "bbsdata/mystic/node_message.h"
#include "bbsdata/mystic/pipe_codes.h"
#include "fuzz_support.h"

namespace {

using bbsdata::MysticChatField;
using bbsdata::MysticMessageField;

bool Plain(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '|' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::string& dir = fuzz::ScratchDir();
  const int node = data[0] % 8 + 1;
  std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  const std::string_view config = fuzz::NextPart(rest);
  const std::string chatBytes = std::string(fuzz::NextPart(rest));
  const std::string_view text = fuzz::NextPart(rest);

  const auto read = bbsdata::ParseMysticConfig(dir, config);
  if (read.board) {
    fuzz::Check(
        config.size() == bbsdata::kMysticConfigBytes && read.version == bbsdata::kMysticDataVersion,
        "a board taken from another layout");
    for (const auto* path : {&read.board->systemPath, &read.board->dataPath}) {
      fuzz::Check(path->starts_with(dir) || path->starts_with("/") || path->starts_with("\\"),
                  "a path outside every root");
      fuzz::Check(path->ends_with("/") || path->ends_with("\\"), "a directory without separator");
    }
  } else {
    fuzz::Check(!bbsdata::MysticBoardProblemText(read, dir).empty(), "a refusal without a line");
  }

  // The node's files in the scratch directory, whatever mystic.dat said.
  bbsdata::MysticBoard board;
  board.rootDir = board.systemPath = board.dataPath = dir + "/";
  board.nodeCount = 8;
  fuzz::ClearScratch();
  fuzz::WriteFile(board.ChatPath(node), chatBytes);
  const auto reading = bbsdata::ReadMysticChat(board, node);
  if (reading.result == bbsdata::MysticChatRead::kRead) {
    fuzz::Check(chatBytes.size() >= bbsdata::kMysticChatBytes, "a record taken from a short file");
    fuzz::Check(*bbsdata::DecodeMysticChat(chatBytes) == reading.chat,
                "the record differs from its bytes");
    fuzz::Check(reading.chat.Name().size() <= 30 && reading.chat.Action().size() <= 40,
                "a text longer than its field");
    fuzz::Check(*bbsdata::DecodeMysticChat(bbsdata::EncodeMysticChat(reading.chat)) == reading.chat,
                "the record does not read back");
  } else {
    fuzz::Check(chatBytes.size() < bbsdata::kMysticChatBytes, "a whole record was not taken");
  }

  // A page from the record's name to itself, with the input's text.
  fuzz::MakeDir(dir + "/temp" + std::to_string(node));
  bbsdata::MysticNodeMessage message;
  message.SetText(MysticMessageField::kFromWho, bbsdata::MysticPlainName(reading.chat.Name()));
  message.SetText(MysticMessageField::kToWho, bbsdata::MysticPlainName(text));
  message.SetText(MysticMessageField::kMessage, bbsdata::MysticLiteralText(text.substr(0, 50)));
  message.SetNumber(MysticMessageField::kMsgType, bbsdata::kMysticUserMessage);
  fuzz::Check(bbsdata::SendMysticNodeMessage(board, node, message), "the page was not written");
  const auto written = fuzz::ReadFile(board.MessagePath(node));
  fuzz::Check(written && written->size() == bbsdata::kMysticNodeMessageBytes,
              "the page is not one whole record");
  const auto back = bbsdata::MysticNodeMessage::Decode(*written, bbsdata::kMysticMessageLayout);
  fuzz::Check(Plain(back.Text(MysticMessageField::kFromWho)) &&
                  Plain(back.Text(MysticMessageField::kToWho)),
              "a name in the page holds a code or a control byte");
  fuzz::Check(bbsdata::MysticStripPipes(back.Text(MysticMessageField::kMessage)).size() ==
                  back.Text(MysticMessageField::kMessage).size(),
              "the page's text holds a colour code");
  return 0;
}
