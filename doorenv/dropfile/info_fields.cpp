/*
 * Reads and writes session fields chosen at run time by a Field value. One switch, WithField,
 * turns the value into the matching DoorContext member and hands it to a callable; the setters and
 * getters differ just in the callable they pass. Whether a member counts as text is settled at
 * compile time from its type, so a call of the wrong kind does nothing, or gives an empty text or
 * 0.
 */
#include "doorenv/dropfile/info_fields.h"

#include <type_traits>

namespace doorenv {
namespace {

// Tells text members from numbers by type; the specialization below matches a FixedText of any
// length.
template <class T>
struct IsFixedText : std::false_type {};
template <std::size_t N>
struct IsFixedText<FixedText<N>> : std::true_type {};

// Calls `use` with the member the field names; nothing for Field::kNone.
template <class Door, class Use>
void WithField(Door& d, Field field, Use&& use) {
  // There is no default: a new Field needs its own case here, or setting it does nothing and
  // reading it gives the empty value. `use` is compiled for each member named below, texts and
  // numbers alike, so it must accept both.
  switch (field) {
    case Field::kNone:
      return;
    case Field::kSystemName:
      return use(d.SystemName);
    case Field::kSysopName:
      return use(d.SysopName);
    case Field::kUserName:
      return use(d.UserName);
    case Field::kAlias:
      return use(d.Alias);
    case Field::kCity:
      return use(d.City);
    case Field::kPassword:
      return use(d.Password);
    case Field::kDataPhone:
      return use(d.DataPhone);
    case Field::kHomePhone:
      return use(d.HomePhone);
    case Field::kLastCallDate:
      return use(d.LastCallDate);
    case Field::kLastCallTime:
      return use(d.LastCallTime);
    case Field::kLogonTime:
      return use(d.LogonTime);
    case Field::kEventTime:
      return use(d.EventTime);
    case Field::kBirthDate:
      return use(d.BirthDate);
    case Field::kExpiryDate:
      return use(d.ExpiryDate);
    case Field::kUserComment:
      return use(d.UserComment);
    case Field::kCallSign:
      return use(d.CallSign);
    case Field::kSex:
      return use(d.Sex);
    case Field::kChatReason:
      return use(d.ChatReason);
    case Field::kNode:
      return use(d.Node);
    case Field::kSecurity:
      return use(d.Security);
    case Field::kTimeLeft:
      return use(d.TimeLeft);
    case Field::kScreenLength:
      return use(d.ScreenLength);
    case Field::kScreenWidth:
      return use(d.ScreenWidth);
    case Field::kUserNumber:
      return use(d.UserNumber);
    case Field::kMessagesPosted:
      return use(d.MessagesPosted);
    case Field::kMessageArea:
      return use(d.MessageArea);
    case Field::kFileArea:
      return use(d.FileArea);
    case Field::kNumberOfCalls:
      return use(d.NumberOfCalls);
    case Field::kUploads:
      return use(d.Uploads);
    case Field::kDownloads:
      return use(d.Downloads);
    case Field::kUploadKBytes:
      return use(d.UploadKBytes);
    case Field::kDownloadKBytes:
      return use(d.DownloadKBytes);
    case Field::kTodayKBytes:
      return use(d.TodayKBytes);
    case Field::kANSI:
      return use(d.ANSI);
    case Field::kRIP:
      return use(d.RIP);
    case Field::kErrorCorrecting:
      return use(d.ErrorCorrecting);
    case Field::kSysopNext:
      return use(d.SysopNext);
    case Field::kComPort:
      return use(d.ComPort);
    case Field::kModemBPS:
      return use(d.ModemBPS);
    case Field::kCoSysopFlag:
      return use(d.CoSysopFlag);
    case Field::kSysopFlag:
      return use(d.SysopFlag);
    case Field::kUserAttributes:
      return use(d.UserAttributes);
    case Field::kUserAttributes2:
      return use(d.UserAttributes2);
    case Field::kWantChat:
      return use(d.WantChat);
    case Field::kTimeUsedToday:
      return use(d.TimeUsedToday);
    case Field::kStatusLineNumber:
      return use(d.StatusLineNumber);
  }
}

// The const has to go first, since a const FixedText would not match the specialization.
// References are stripped by the callers.
template <class T>
constexpr bool kIsText = IsFixedText<std::remove_cv_t<T>>::value;

}  // namespace

bool IsTextField(Field field) {
  // Rests on the order of the enum: a new text field must stand between these two, a new number
  // after them. kNone lies before the range and gives false.
  return field >= Field::kSystemName && field <= Field::kChatReason;  // the texts come first
}

void SetFieldText(DoorContext& door, Field field, std::string_view text) {
  WithField(door, field, [&](auto& member) {
    // `if constexpr` drops the assignment for number members, where it would not compile.
    if constexpr (kIsText<std::remove_reference_t<decltype(member)>>) member = text;
  });
}

void SetFieldNumber(DoorContext& door, Field field, std::int32_t value) {
  // Tested on the full 32-bit value, before the cast below can wrap it into range.
  if (field == Field::kNode && !IsNodeNumber(value)) return;  // the settled node stays
  WithField(door, field, [&](auto& member) {
    using T = std::remove_reference_t<decltype(member)>;
    // In a signed 16-bit member 40000 would become -25536.
    if constexpr (!kIsText<T>) member = static_cast<T>(value);
  });
}

std::string FieldText(const DoorContext& door, Field field) {
  std::string text;
  WithField(door, field, [&](const auto& member) {
    if constexpr (kIsText<std::remove_cvref_t<decltype(member)>>) text = member.Str();
  });
  return text;
}

std::int64_t FieldNumber(const DoorContext& door, Field field) {
  std::int64_t value = 0;
  WithField(door, field, [&](const auto& member) {
    // Widening to 64 bits keeps the value: a negative number stays negative, and an unsigned
    // 4294967295 does not turn into -1.
    if constexpr (!kIsText<std::remove_cvref_t<decltype(member)>>) value = member;
  });
  return value;
}

}  // namespace doorenv
