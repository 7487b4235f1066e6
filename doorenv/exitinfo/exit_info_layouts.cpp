// The four EXITINFO.BBS layouts, told apart by the file's size.

#include <iterator>

#include "doorenv/exitinfo/exit_info_layout.h"

namespace doorenv {
namespace {

using F = Field;
using R = RecordForm;

// Offsets 0 to 452, shared by kinds 1, 8 and 2.
const RecordRow kBaseBlock[] = {
    // The record keeps its own speed: the board's, not the session's.
    {0, R::kS16, F::kModemBPS, 0, RecordUse::kReadOnly},
    {241, R::kString, F::kUserName, 35},
    {277, R::kString, F::kCity, 25},
    {303, R::kString, F::kPassword, 15},
    {319, R::kString, F::kDataPhone, 12},
    {332, R::kString, F::kHomePhone, 12},
    {345, R::kString, F::kLastCallTime, 5},
    {351, R::kString, F::kLastCallDate, 8},
    {360, R::kByte, F::kUserAttributes},
    {369, R::kU16, F::kMessagesPosted},
    {373, R::kU16, F::kSecurity},
    {375, R::kU16, F::kNumberOfCalls},
    {377, R::kU16, F::kUploads},
    {379, R::kU16, F::kDownloads},
    {381, R::kU16, F::kUploadKBytes},
    {383, R::kU16, F::kDownloadKBytes},
    {385, R::kU16, F::kTodayKBytes},
    {387, R::kU16, F::kTimeUsedToday},
    {389, R::kU16, F::kScreenLength},
    {392, R::kByte, F::kUserAttributes2},
    {400, R::kString, F::kEventTime, 5},
    {420, R::kString, F::kLogonTime, 5},
    // The time left comes from the text file; the record only receives it.
    {435, R::kU16, F::kTimeLeft, 0, RecordUse::kWriteOnly},
    {445, R::kU16, F::kUserNumber},
};

const RecordRow kShortTail[] = {
    {475, R::kByte, F::kWantChat},
};

// The list itself (454 to 643) is copied by the reader, not by rows.
const RecordRow kListTail[] = {
    {453, R::kByte, F::kWantChat},
};

// Kind 2's 1017 bytes behind the short tail.
const RecordRow kSecondPart[] = {
    {453, R::kString, F::kAlias, 35},    {489, R::kString, F::kUserComment, 80},
    {604, R::kString, F::kBirthDate, 8}, {613, R::kString, F::kExpiryDate, 8},
    {622, R::kByte, F::kScreenWidth},    {623, R::kByte, F::kMessageArea},
    {624, R::kByte, F::kFileArea},       {706, R::kByte, F::kErrorCorrecting},
    {707, R::kByte, F::kSysopNext},
};

const RecordRow kLargeRecord[] = {
    {0, R::kU16, F::kModemBPS},
    {241, R::kString, F::kUserName, 35},
    {277, R::kString, F::kCity, 25},
    {507, R::kString, F::kAlias, 35},
    {543, R::kString, F::kUserComment, 80},
    {628, R::kString, F::kDataPhone, 15},
    {644, R::kString, F::kHomePhone, 15},
    {660, R::kString, F::kLastCallTime, 5},
    {666, R::kString, F::kLastCallDate, 8},
    {675, R::kByte, F::kUserAttributes},
    {676, R::kByte, F::kUserAttributes2},
    {689, R::kU16, F::kMessagesPosted},
    {691, R::kU16, F::kSecurity},
    {697, R::kU32, F::kNumberOfCalls},
    {701, R::kU32, F::kUploads},
    {705, R::kU32, F::kDownloads},
    {709, R::kU32, F::kUploadKBytes},
    {713, R::kU32, F::kDownloadKBytes},
    {717, R::kU32, F::kTodayKBytes},
    {721, R::kU16, F::kTimeUsedToday},
    {723, R::kU16, F::kScreenLength},
    {1137, R::kString, F::kBirthDate, 8},
    {1146, R::kString, F::kExpiryDate, 8},
    {1155, R::kByte, F::kScreenWidth},
    {1194, R::kU16, F::kMessageArea},
    {1196, R::kU16, F::kFileArea},
    {1202, R::kCharacter, F::kSex},
    {1258, R::kString, F::kEventTime, 5},
    {1278, R::kString, F::kLogonTime, 5},
    {1293, R::kU16, F::kTimeLeft},
    {1299, R::kU16, F::kUserNumber},
    {1317, R::kByte, F::kWantChat},
    {1971, R::kByte, F::kErrorCorrecting},
    {1972, R::kByte, F::kSysopNext},
    {2182, R::kString, F::kChatReason, 77},
    // There is no status line in this build to report back: the byte keeps
    // what the board wrote.
    {2263, R::kStatusLine, F::kStatusLineNumber, 0, RecordUse::kReadOnly},
    {2276, R::kByte, F::kRIP},
};

constexpr std::size_t kBaseImage = 476;  // base block and short tail
constexpr std::size_t kListImage = 644;

const RecordBlock kBasicBlocks[] = {{0, kBaseBlock}, {0, kShortTail}};
const RecordBlock kListBlocks[] = {{0, kBaseBlock}, {0, kListTail}};
const RecordBlock kExtendedBlocks[] = {{0, kBaseBlock}, {0, kShortTail}, {kBaseImage, kSecondPart}};
const RecordBlock kLargeBlocks[] = {{0, kLargeRecord}};

// In order of size.
const ExitInfoLayout kLayouts[] = {
    {kExitInfoBasic, kSmallestExitInfo, kBaseImage, kBaseImage, false, kBasicBlocks},
    {kExitInfoList, 477, kListImage, kListImage, true, kListBlocks},
    {kExitInfoExtended, 1493, kBaseImage + 1017, kBaseImage, false, kExtendedBlocks},
    {kExitInfoLarge, 2363, 2363, 2363, false, kLargeBlocks},
};

}  // namespace

const ExitInfoLayout* ExitInfoLayoutForSize(std::uint64_t size) {
  const ExitInfoLayout* found = nullptr;
  for (const auto& layout : kLayouts) {
    if (size >= layout.smallestFile) found = &layout;
  }
  return found;
}

const ExitInfoLayout* ExitInfoLayoutOfKind(std::uint8_t kind) {
  for (const auto& layout : kLayouts) {
    if (layout.kind == kind) return &layout;
  }
  return nullptr;
}

}  // namespace doorenv
