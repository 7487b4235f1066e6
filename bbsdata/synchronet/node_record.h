#pragma once
// One node's record in Synchronet's ctrl/node.dab: 15 packed little-endian
// bytes per node, node n at (n - 1) * 15.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/record_layout.h"

namespace bbsdata {

constexpr std::size_t kSbbsNodeRecordBytes = 15;

enum class SbbsNodeField {
  kStatus,
  kErrors,
  kAction,
  kUserOn,
  kConnection,
  kMisc,
  kAux,
  kExtAux,
  kCount
};

inline constexpr FieldPlace<SbbsNodeField> kSbbsNodeLayout[] = {
    {SbbsNodeField::kStatus, 0, 1, "status"},
    {SbbsNodeField::kErrors, 1, 1, "errors"},
    {SbbsNodeField::kAction, 2, 1, "action"},
    {SbbsNodeField::kUserOn, 3, 2, "useron"},
    {SbbsNodeField::kConnection, 5, 2, "connection"},
    {SbbsNodeField::kMisc, 7, 2, "misc"},
    {SbbsNodeField::kAux, 9, 2, "aux"},
    {SbbsNodeField::kExtAux, 11, 4, "extaux"},
};

enum class SbbsNodeStatus : std::uint8_t {
  kWaiting,  // waiting for a call
  kLogon,    // at the login prompt
  kNewUser,
  kInUse,
  kQuiet,  // in use, hidden from callers who are not sysops
  kOffline,
  kNetting,
  kEventWaiting,
  kEventRunning,
  kEventLimbo,
  kLogout,
};
constexpr std::uint8_t kSbbsLastStatus = static_cast<std::uint8_t>(SbbsNodeStatus::kLogout);

enum class SbbsNodeAction : std::uint8_t {
  kMain,
  kReadMessages,
  kReadMail,
  kSendMail,
  kReadText,
  kReadSentMail,
  kPostMessage,
  kAutoMessage,
  kExternal,
  kDefaults,
  kFileMenu,
  kDownload,
  kUpload,
  kBidirectional,
  kListFiles,
  kLoggingOn,
  kLocalChat,
  kMultiChat,
  kGuruChat,
  kChatSection,
  kSysop,
  kQwk,
  kPrivateChat,
  kPaging,
  kRetrieveFile,
  kCustom,
};
constexpr std::uint8_t kSbbsLastAction = static_cast<std::uint8_t>(SbbsNodeAction::kCustom);

// Bits of the misc field.
constexpr std::uint16_t kSbbsNodeAnonymous = 1 << 0;
constexpr std::uint16_t kSbbsNodeLocked = 1 << 1;
constexpr std::uint16_t kSbbsNodeInterrupted = 1 << 2;
constexpr std::uint16_t kSbbsNodeTelegramWaiting = 1 << 3;
constexpr std::uint16_t kSbbsNodePagingOff = 1 << 4;
constexpr std::uint16_t kSbbsNodeActivityAlertOff = 1 << 5;
constexpr std::uint16_t kSbbsNodeMessageWaiting = 1 << 11;
constexpr std::uint16_t kSbbsNodeExtendedText = 1 << 12;

// The connection field's values that are not a speed.
constexpr std::uint16_t kSbbsConnectionLocal = 0;
constexpr std::uint16_t kSbbsConnectionTelnet = 0xFFFF;
constexpr std::uint16_t kSbbsConnectionRlogin = 0xFFFE;
constexpr std::uint16_t kSbbsConnectionSsh = 0xFFFD;
constexpr std::uint16_t kSbbsConnectionRaw = 0xFFFC;
constexpr std::uint16_t kSbbsConnectionSftp = 0xFFFB;

struct SbbsNodeRecord : LaidOutRecord<SbbsNodeField> {
  SbbsNodeStatus Status() const {
    return static_cast<SbbsNodeStatus>((*this)[SbbsNodeField::kStatus]);
  }
  SbbsNodeAction Action() const {
    return static_cast<SbbsNodeAction>((*this)[SbbsNodeField::kAction]);
  }
  std::uint16_t UserOn() const {
    return static_cast<std::uint16_t>((*this)[SbbsNodeField::kUserOn]);
  }
  std::uint16_t Misc() const { return static_cast<std::uint16_t>((*this)[SbbsNodeField::kMisc]); }
  std::uint16_t Aux() const { return static_cast<std::uint16_t>((*this)[SbbsNodeField::kAux]); }
  bool Has(std::uint16_t bit) const { return (Misc() & bit) != 0; }
  bool InUse() const {
    return Status() == SbbsNodeStatus::kInUse || Status() == SbbsNodeStatus::kQuiet;
  }
};

// The record in 15 bytes (more are ignored); nothing when fewer are given
// or when the status or action is none the host writes (garbage, not a
// record).
std::optional<SbbsNodeRecord> DecodeSbbsNodeRecord(std::string_view bytes);

// The record's 15 bytes.
std::string EncodeSbbsNodeRecord(const SbbsNodeRecord& record);

// Names for reports: "INUSE", "main menu" kinds of words, and the misc bits
// as letters the host's own node list uses.
std::string_view SbbsStatusName(std::uint32_t status);
std::string SbbsMiscNames(std::uint16_t misc);
std::string SbbsConnectionName(std::uint16_t connection);

}  // namespace bbsdata
