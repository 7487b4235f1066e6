/*
 * Turns Mystic's packed records into field values and back. The size check comes before Decode,
 * which indexes the bytes unchecked, and encoding starts from a zeroed buffer of the full record
 * size because EncodeInto writes only the places its table names.
 */
#include "bbsdata/mystic/mystic_records.h"

namespace bbsdata {

std::optional<MysticConfig> DecodeMysticConfig(std::string_view bytes) {
  if (bytes.size() < kMysticConfigBytes) return std::nullopt;
  return MysticConfig::Decode(bytes, kMysticConfigLayout);
}

std::optional<MysticChat> DecodeMysticChat(std::string_view bytes) {
  if (bytes.size() < kMysticChatBytes) return std::nullopt;
  // Decode returns the base type, so its result goes into the base part; MysticChat adds no data
  // of its own.
  MysticChat chat;
  static_cast<PascalRecord<MysticChatField>&>(chat) =
      PascalRecord<MysticChatField>::Decode(bytes, kMysticChatLayout);
  return chat;
}

std::string EncodeMysticConfig(const MysticConfig& config) {
  std::string bytes(kMysticConfigBytes, '\0');
  config.EncodeInto(bytes, kMysticConfigLayout);
  return bytes;
}

std::string EncodeMysticChat(const MysticChat& chat) {
  std::string bytes(kMysticChatBytes, '\0');
  chat.EncodeInto(bytes, kMysticChatLayout);
  return bytes;
}

std::string EncodeMysticNodeMessage(const MysticNodeMessage& message) {
  std::string bytes(kMysticNodeMessageBytes, '\0');
  message.EncodeInto(bytes, kMysticMessageLayout);
  return bytes;
}

}  // namespace bbsdata
