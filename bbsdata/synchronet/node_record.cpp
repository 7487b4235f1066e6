/*
 * Converts node records between their packed 15 bytes and SbbsNodeRecord, and puts status, misc
 * and connection values into words. Decoding and encoding share kSbbsNodeLayout, so a record taken
 * from valid bytes encodes to the same layout. The naming functions take plain numbers and have an
 * answer for values they do not know.
 */
#include "bbsdata/synchronet/node_record.h"

namespace bbsdata {

std::optional<SbbsNodeRecord> DecodeSbbsNodeRecord(std::string_view bytes) {
  if (bytes.size() < kSbbsNodeRecordBytes) return std::nullopt;
  SbbsNodeRecord record;
  // Decode yields only the base class, so just that part of the record is assigned.
  static_cast<LaidOutRecord<SbbsNodeField>&>(record) =
      LaidOutRecord<SbbsNodeField>::Decode(bytes, kSbbsNodeLayout);
  // Bytes that fit the layout can still be damaged: a status of 11 or an action of 26 is refused,
  // which lets a reader try again.
  if (record[SbbsNodeField::kStatus] > kSbbsLastStatus) return std::nullopt;
  if (record[SbbsNodeField::kAction] > kSbbsLastAction) return std::nullopt;
  return record;
}

std::string EncodeSbbsNodeRecord(const SbbsNodeRecord& record) {
  std::string bytes(kSbbsNodeRecordBytes, '\0');
  record.EncodeInto(bytes, kSbbsNodeLayout);
  return bytes;
}

std::string_view SbbsStatusName(std::uint32_t status) {
  static constexpr std::string_view kNames[] = {"WFC (waiting for a caller)",
                                                "LOGON (at the login prompt)",
                                                "NEWUSER",
                                                "INUSE",
                                                "QUIET (in use, hidden)",
                                                "OFFLINE",
                                                "NETTING",
                                                "EVENT_WAITING",
                                                "EVENT_RUNNING",
                                                "EVENT_LIMBO",
                                                "LOGOUT"};
  // The status is the index, so the order of kNames must follow the status values; 3 gives
  // "INUSE", 11 gives "unknown".
  return status < std::size(kNames) ? kNames[status] : "unknown";
}

// Names come in table order, parted by blanks: paging off plus message waiting gives "POFF NMSG".
// Bits missing from the table are passed over, so they alone give "none".
std::string SbbsMiscNames(std::uint16_t misc) {
  static constexpr struct {
    std::uint16_t bit;
    std::string_view name;
  } kBits[] = {{kSbbsNodeAnonymous, "ANON"},      {kSbbsNodeLocked, "LOCK"},
               {kSbbsNodeInterrupted, "INTR"},    {kSbbsNodeTelegramWaiting, "MSGW"},
               {kSbbsNodePagingOff, "POFF"},      {kSbbsNodeActivityAlertOff, "AOFF"},
               {kSbbsNodeMessageWaiting, "NMSG"}, {kSbbsNodeExtendedText, "EXT"}};
  std::string names;
  for (const auto& b : kBits) {
    if ((misc & b.bit) == 0) continue;
    if (!names.empty()) names += ' ';
    names += b.name;
  }
  return names.empty() ? "none" : names;
}

std::string SbbsConnectionName(std::uint16_t connection) {
  switch (connection) {
    case kSbbsConnectionLocal:
      return "local";
    case kSbbsConnectionTelnet:
      return "telnet";
    case kSbbsConnectionRlogin:
      return "rlogin";
    case kSbbsConnectionSsh:
      return "ssh";
    case kSbbsConnectionRaw:
      return "raw";
    case kSbbsConnectionSftp:
      return "sftp";
    default:
      return std::to_string(connection) + " bps";
  }
}

}  // namespace bbsdata
