// Prints the door's Mystic record tables: each record's size, then each
// field's offset and bytes, in the form mystic_layout.pas prints what Free
// Pascal makes of the host's declarations. The end-to-end tests build their
// Mystic boards from this output, so their files are laid out by the same
// tables the door reads with.

#include <cstdio>
#include <string_view>

#include "bbsdata/mystic/mystic_records.h"

namespace {

template <typename Field, std::size_t N>
void Print(std::string_view record, std::size_t bytes,
           const bbsdata::PascalPlace<Field> (&layout)[N]) {
  std::printf("%.*s %zu\n", static_cast<int>(record.size()), record.data(), bytes);
  for (const auto& place : layout) {
    std::printf("%.*s.%.*s %zu %zu\n", static_cast<int>(record.size()), record.data(),
                static_cast<int>(place.name.size()), place.name.data(), place.offset,
                place.Bytes());
  }
}

}  // namespace

int main() {
  Print("RecConfig", bbsdata::kMysticConfigBytes, bbsdata::kMysticConfigLayout);
  Print("ChatRec", bbsdata::kMysticChatBytes, bbsdata::kMysticChatLayout);
  Print("NodeMsgRec", bbsdata::kMysticNodeMessageBytes, bbsdata::kMysticMessageLayout);
  return 0;
}
