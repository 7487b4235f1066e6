#pragma once
// Mystic BBS 1.10's own records, packed as its records.pas declares them
// ({$PACKRECORDS 1}, short strings): mystic.dat (RecConfig, only the fields
// the door reads), the node status DataPath/chat<N>.dat (ChatRec) and the
// node messages SystemPath/temp<N>/chat.tmp (NodeMsgRec).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/mystic/pascal_record.h"

namespace bbsdata {

// The data-layout version mystic.dat carries in DataChanged: every Mystic
// release from 1.10 A11 to 1.10 A38 (the GPL source) writes this one.
constexpr std::string_view kMysticDataVersion = "1.10 A11";

constexpr std::size_t kMysticConfigBytes = 5282;
constexpr std::size_t kMysticChatBytes = 117;
constexpr std::size_t kMysticNodeMessageBytes = 316;

enum class MysticConfigField {
  kDataChanged,
  kSystemPath,
  kDataPath,
  kBbsName,
  kTelnetNodes,
  kCount
};

inline constexpr PascalPlace<MysticConfigField> kMysticConfigLayout[] = {
    {MysticConfigField::kDataChanged, 0, PascalForm::kText, 8, "DataChanged"},
    {MysticConfigField::kSystemPath, 17, PascalForm::kText, 80, "SystemPath"},
    {MysticConfigField::kDataPath, 98, PascalForm::kText, 80, "DataPath"},
    {MysticConfigField::kBbsName, 989, PascalForm::kText, 30, "BBSName"},
    {MysticConfigField::kTelnetNodes, 4413, PascalForm::kUnsigned, 1, "inetTNNodes"},
};
static_assert(IsPascalLayout(kMysticConfigLayout, kMysticConfigBytes));

enum class MysticChatField {
  kActive,
  kName,
  kAction,
  kLocation,
  kGender,
  kAge,
  kBaud,
  kInvisible,
  kAvailable,
  kInChat,
  kRoom,
  kCount
};

inline constexpr PascalPlace<MysticChatField> kMysticChatLayout[] = {
    {MysticChatField::kActive, 0, PascalForm::kUnsigned, 1, "Active"},
    {MysticChatField::kName, 1, PascalForm::kText, 30, "Name"},
    {MysticChatField::kAction, 32, PascalForm::kText, 40, "Action"},
    {MysticChatField::kLocation, 73, PascalForm::kText, 30, "Location"},
    {MysticChatField::kGender, 104, PascalForm::kUnsigned, 1, "Gender"},
    {MysticChatField::kAge, 105, PascalForm::kUnsigned, 1, "Age"},
    {MysticChatField::kBaud, 106, PascalForm::kText, 6, "Baud"},
    {MysticChatField::kInvisible, 113, PascalForm::kUnsigned, 1, "Invisible"},
    {MysticChatField::kAvailable, 114, PascalForm::kUnsigned, 1, "Available"},
    {MysticChatField::kInChat, 115, PascalForm::kUnsigned, 1, "InChat"},
    {MysticChatField::kRoom, 116, PascalForm::kUnsigned, 1, "Room"},
};
static_assert(IsPascalLayout(kMysticChatLayout, kMysticChatBytes));

enum class MysticMessageField { kFromNode, kFromWho, kToWho, kMessage, kMsgType, kRoom, kCount };

inline constexpr PascalPlace<MysticMessageField> kMysticMessageLayout[] = {
    {MysticMessageField::kFromNode, 0, PascalForm::kUnsigned, 1, "FromNode"},
    {MysticMessageField::kFromWho, 1, PascalForm::kText, 30, "FromWho"},
    {MysticMessageField::kToWho, 32, PascalForm::kText, 30, "ToWho"},
    {MysticMessageField::kMessage, 63, PascalForm::kText, 250, "Message"},
    {MysticMessageField::kMsgType, 314, PascalForm::kUnsigned, 1, "MsgType"},
    {MysticMessageField::kRoom, 315, PascalForm::kUnsigned, 1, "Room"},
};
static_assert(IsPascalLayout(kMysticMessageLayout, kMysticNodeMessageBytes));

// MsgType of a message one user sends another (Mystic's own "send node
// message" command).
constexpr std::uint32_t kMysticUserMessage = 3;

using MysticConfig = PascalRecord<MysticConfigField>;
using MysticNodeMessage = PascalRecord<MysticMessageField>;

struct MysticChat : PascalRecord<MysticChatField> {
  bool Active() const { return Number(MysticChatField::kActive) != 0; }
  bool Invisible() const { return Number(MysticChatField::kInvisible) != 0; }
  bool Available() const { return Number(MysticChatField::kAvailable) != 0; }
  bool InChat() const { return Number(MysticChatField::kInChat) != 0; }
  const std::string& Name() const { return Text(MysticChatField::kName); }
  const std::string& Action() const { return Text(MysticChatField::kAction); }
};

// The records from their bytes (more are ignored); nothing when fewer are
// given.
std::optional<MysticConfig> DecodeMysticConfig(std::string_view bytes);
std::optional<MysticChat> DecodeMysticChat(std::string_view bytes);

// The records' bytes, as the host writes them (unnamed bytes zero).
std::string EncodeMysticConfig(const MysticConfig& config);
std::string EncodeMysticChat(const MysticChat& chat);
std::string EncodeMysticNodeMessage(const MysticNodeMessage& message);

}  // namespace bbsdata
