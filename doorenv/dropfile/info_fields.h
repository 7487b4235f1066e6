#pragma once
// The session fields that door information file lines map to, named so
// that a layout row can say which field its line reads into (and the
// write-back at exit which field a line is written from).

#include <cstdint>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"

namespace doorenv {

enum class Field : std::uint8_t {
  kNone,
  // texts
  kSystemName,
  kSysopName,
  kUserName,
  kAlias,
  kCity,
  kPassword,
  kDataPhone,
  kHomePhone,
  kLastCallDate,
  kLastCallTime,
  kLogonTime,
  kEventTime,
  kBirthDate,
  kExpiryDate,
  kUserComment,
  kCallSign,
  kSex,
  kChatReason,
  // numbers
  kNode,
  kSecurity,
  kTimeLeft,
  kScreenLength,
  kScreenWidth,
  kUserNumber,
  kMessagesPosted,
  kMessageArea,
  kFileArea,
  kNumberOfCalls,
  kUploads,
  kDownloads,
  kUploadKBytes,
  kDownloadKBytes,
  kTodayKBytes,
  kANSI,
  kRIP,
  kErrorCorrecting,
  kSysopNext,
  kComPort,
  kModemBPS,
  kCoSysopFlag,
  kSysopFlag,
  kUserAttributes,
  kUserAttributes2,
  kWantChat,
  kTimeUsedToday,
  kStatusLineNumber,
};

// True for the text fields.
bool IsTextField(Field field);

// A text field takes the text, cut to the field; a number field is left.
void SetFieldText(DoorContext& door, Field field, std::string_view text);

// A number field keeps the value's low bits in its own width (and sign); a
// text field is left.
void SetFieldNumber(DoorContext& door, Field field, std::int32_t value);

// The text of a text field; empty for a number field.
std::string FieldText(const DoorContext& door, Field field);

// The value of a number field, as its type holds it; 0 for a text field.
std::int64_t FieldNumber(const DoorContext& door, Field field);

}  // namespace doorenv
