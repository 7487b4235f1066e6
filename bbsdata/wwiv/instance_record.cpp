/*
 * Decodes an instance record through its field layout and names its flag bits for reports.
 */
#include "bbsdata/wwiv/instance_record.h"

namespace bbsdata {

std::optional<WwivInstanceRecord> DecodeWwivInstance(std::string_view bytes) {
  if (bytes.size() < kWwivInstanceBytes) return std::nullopt;
  WwivInstanceRecord record;
  // Decode gives the base type, so the base part is assigned; the derived record adds no data.
  static_cast<LaidOutRecord<WwivInstanceField>&>(record) =
      LaidOutRecord<WwivInstanceField>::Decode(bytes, kWwivInstanceLayout);
  return record;
}

std::string WwivFlagNames(std::uint16_t flags) {
  std::string names;
  // Other bits are passed over: 0x0005 gives "ONLINE INVIS", 0x0008 gives "none".
  for (auto [bit, name] :
       {std::pair{kWwivOnline, "ONLINE"}, std::pair{kWwivMessagesAvailable, "MSG_AVAIL"},
        std::pair{kWwivInvisible, "INVIS"}}) {
    if ((flags & bit) == 0) continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names.empty() ? "none" : names;
}

}  // namespace bbsdata
