// WWIV's config.json, chains.json, instance.dat and user.lst as the door
// reads them. Input: one byte giving the instance (1-8), then config.json,
// chains.json, instance.dat and user.lst, each after two bytes of length
// (low byte first). A record taken must be
// the bytes at its place; the JSON reader must never crash or loop, and a
// string it reads back from JSON quoting must be the string quoted.

#include <cstddef>
#include <cstdint>

#include "bbsdata/wwiv/instance_file.h"
#include "bbsdata/wwiv/instance_message.h"
#include "bbsdata/wwiv/json_value.h"
#include "bbsdata/wwiv/location_text.h"
#include "bbsdata/wwiv/user_list.h"
#include "bbsdata/wwiv/wwiv_board.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::string& dir = fuzz::ScratchDir();
  const int instance = data[0] % 8 + 1;
  std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  const std::string_view config = fuzz::NextPart(rest);
  const std::string_view chains = fuzz::NextPart(rest);
  const std::string instances = std::string(fuzz::NextPart(rest));
  const std::string users = std::string(fuzz::NextPart(rest));
  fuzz::WriteFile(dir + "/chains.json", std::string(chains));
  fuzz::WriteFile(dir + "/instance.dat", instances);
  fuzz::WriteFile(dir + "/user.lst", users);

  if (const auto board = bbsdata::ParseWwivConfig(dir, config)) {
    fuzz::Check(board->ScratchDir(instance).starts_with(dir) ||
                    board->ScratchDir(instance).starts_with("/") ||
                    board->ScratchDir(instance).starts_with("\\"),
                "a scratch directory outside every root");
  }
  const auto count = bbsdata::WwivInstanceCount(dir);
  fuzz::Check(count.has_value(), "instance.dat did not open");
  fuzz::Check(static_cast<std::size_t>(*count) ==
                  std::min<std::size_t>(
                      32767, instances.size() / 100 == 0 ? 0 : instances.size() / 100 - 1),
              "the instance count is not the records less one");
  const auto reading = bbsdata::ReadWwivInstance(dir, instance);
  const std::size_t at = static_cast<std::size_t>(instance) * bbsdata::kWwivInstanceBytes;
  if (reading.result == bbsdata::WwivInstanceRead::kRead) {
    fuzz::Check(at + 100 <= instances.size(), "a record taken beyond the file");
    fuzz::Check(*bbsdata::DecodeWwivInstance(instances.substr(at)) == reading.record,
                "the record differs from its bytes");
  } else {
    fuzz::Check(
        reading.result == bbsdata::WwivInstanceRead::kBeyondFile && at + 100 > instances.size(),
        "a whole record was not taken");
  }
  const std::string handle = bbsdata::WwivUserHandle(dir, reading.record.User());
  fuzz::Check(handle.size() < bbsdata::kWwivHandleBytes, "a handle longer than its field");
  const std::string shown = bbsdata::WwivProperName(handle);
  fuzz::Check(shown.size() == handle.size(), "properizing changed the length");
  // A page signed with the name and carrying the location leaves no code
  // of the host's: no control byte, no '|' opening a pipe code.
  const std::string page = bbsdata::WwivPlainMessageText(
      handle + " says: " + bbsdata::WwivLocationText(dir, reading.record) + std::string(chains));
  for (std::size_t i = 0; i < page.size(); ++i) {
    const auto c = static_cast<unsigned char>(page[i]);
    fuzz::Check(c >= 0x20 && c != 0x7F, "a control byte in a page");
    fuzz::Check(page[i] != '|' || i + 1 == page.size() ||
                    std::string_view("0123456789#@{[").find(page[i + 1]) == std::string_view::npos,
                "a pipe code in a page");
  }

  // Whatever the chains file held as a string comes back from quoting.
  if (const auto parsed = bbsdata::JsonValue::Parse(chains)) {
    if (const auto text = parsed->String()) {
      const auto again = bbsdata::JsonValue::Parse(bbsdata::JsonQuoted(*text));
      fuzz::Check(again && again->String() == *text, "quoting does not read back");
    }
  }
  return 0;
}
