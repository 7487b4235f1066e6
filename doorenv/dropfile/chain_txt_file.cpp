// CHAIN.TXT: thirty lines, all required.

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"

namespace doorenv {
namespace {

constexpr std::size_t kAliasBound = 35;  // 34 characters, line end included
constexpr std::size_t kCallSignBound = 12;
constexpr std::size_t kPasswordBound = 15;
constexpr std::size_t kWhole = 255;  // a name row keeps all its bound lets through

const LayoutRow kChainTxtLayout[] = {
    {.line = 1, .as = ReadAs::kNumber, .field = Field::kUserNumber},
    {.line = 2, .as = ReadAs::kName, .n = kWhole, .field = Field::kAlias, .bound = kAliasBound},
    {.line = 3, .as = ReadAs::kName, .n = kWhole, .field = Field::kUserName, .bound = kAliasBound},
    {.line = 4,
     .as = ReadAs::kName,
     .n = kWhole,
     .field = Field::kCallSign,
     .bound = kCallSignBound},
    {.line = 5, .as = ReadAs::kSlot, .slot = 0},
    {.line = 6, .as = ReadAs::kText, .n = 1, .field = Field::kSex},
    {.line = 7, .as = ReadAs::kSlot, .slot = 1},
    {.line = 8, .as = ReadAs::kRaw, .n = 8, .field = Field::kLastCallDate},
    {.line = 9, .as = ReadAs::kNumber, .field = Field::kScreenWidth},
    {.line = 10, .as = ReadAs::kNumber, .field = Field::kScreenLength},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kSecurity},
    {.line = 12, .as = ReadAs::kNumber, .field = Field::kCoSysopFlag},
    {.line = 13, .as = ReadAs::kNumber, .field = Field::kSysopFlag},
    {.line = 14, .as = ReadAs::kNumber, .field = Field::kANSI},
    {.line = 15, .as = ReadAs::kSkipped},  // rewritten from ModemBPS at exit
    {.line = 16,
     .as = ReadAs::kSpecial,
     .field = Field::kTimeLeft,
     .effect =
         [](const LineRead& r) {
           r.door.TimeLeft = static_cast<std::int16_t>(InfoNumber(r.line) / 60);
           return true;
         }},
    {.line = 17, .as = ReadAs::kSlot, .slot = 3},
    {.line = 18, .as = ReadAs::kSlot, .slot = 4},
    {.line = 19, .as = ReadAs::kSlot, .slot = 5},
    // "KB" (a local session) has no digits and so reads as 0.
    {.line = 20, .as = ReadAs::kLongNumber, .field = Field::kModemBPS},
    {.line = 21, .as = ReadAs::kPortNumber, .field = Field::kComPort},
    {.line = 22, .as = ReadAs::kSlot, .slot = 6},
    // The password is kept exactly as the board wrote it: capitalising it
    // would hand the board back another password at exit.
    {.line = 23,
     .as = ReadAs::kText,
     .n = kWhole,
     .field = Field::kPassword,
     .bound = kPasswordBound},
    {.line = 24, .as = ReadAs::kSlot, .slot = 2},
    {.line = 25, .as = ReadAs::kSlot, .slot = 7},
    {.line = 26, .as = ReadAs::kSlot, .slot = 8},
    {.line = 27, .as = ReadAs::kSlot, .slot = 9},
    {.line = 28, .as = ReadAs::kSlot, .slot = 10},
    {.line = 29, .as = ReadAs::kSlot, .slot = 11},
    {.line = 30, .as = ReadAs::kSlot, .slot = 12},
};

// At exit, all thirty lines.
const auto& L = kChainTxtLayout;
const WriteRow kChainTxtWrite[] = {
    Written(L[0], "%d\n"),
    Written(L[1], "%s\n"),
    Written(L[2], "%s\n"),
    Written(L[3], "%s\n"),
    Kept(L[4]),
    Written(L[5], "%c\n"),
    Kept(L[6]),
    Written(L[7], "%s\n"),
    Written(L[8], "%d\n"),
    Written(L[9], "%d\n"),
    Written(L[10], "%d\n"),
    Written(L[11], "%d\n"),
    Written(L[12], "%d\n"),
    Written(L[13], "%d\n"),
    {.line = 15,
     .field = Field::kModemBPS,
     .format = "1\n",
     .as = WriteAs::kFlag,
     .otherwise = "0\n"},
    {.line = 16, .field = Field::kTimeLeft, .format = "    %d.00\n", .as = WriteAs::kTimesSixty},
    Kept(L[16]),
    Kept(L[17]),
    Kept(L[18]),
    {.line = 20, .field = Field::kModemBPS, .format = "%lu\n", .local = "KB\n"},
    Written(L[20], "%d\n", WriteAs::kPlusOne),
    Kept(L[21]),
    Written(L[22], "%s\n"),
    Kept(L[23]),
    Kept(L[24]),
    Kept(L[25]),
    Kept(L[26]),
    Kept(L[27]),
    Kept(L[28]),
    Kept(L[29]),
};

}  // namespace

std::span<const WriteRow> ChainTxtWriteTable() {
  return kChainTxtWrite;
}

std::span<const LayoutRow> ChainTxtLayout() {
  return kChainTxtLayout;
}

bool ReadChainTxt(const platform::ByteSource& file, DoorContext& door) {
  door.InfoFileKind = kChainTxt;
  return InfoFileReader(file).ReadLayout(kChainTxtLayout, door);
}

}  // namespace doorenv
