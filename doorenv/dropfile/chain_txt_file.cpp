// CHAIN.TXT: thirty lines, all required.

#include "doorenv/dropfile/info_formats.h"
#include "doorenv/dropfile/info_text.h"
#include "doorenv/dropfile/info_write_back.h"

namespace doorenv {
namespace {

constexpr std::size_t kAliasBound = 35;  // 34 characters, line end included
// One more than the 11 characters that CallSign holds, as the bound counts the line end.
constexpr std::size_t kCallSignBound = 12;
constexpr std::size_t kPasswordBound = 15;
// Larger than the bounds used with it here, so the cut is made by the bound and not by n.
constexpr std::size_t kWhole = 255;  // a name row keeps all its bound lets through

// At exit, all thirty lines.
constexpr LayoutRow kChainTxtLayout[] = {
    {.line = 1, .as = ReadAs::kNumber, .field = Field::kUserNumber, .write = {"%d\n"}},
    {.line = 2,
     .as = ReadAs::kName,
     .n = kWhole,
     .field = Field::kAlias,
     .bound = kAliasBound,
     .write = {"%s\n"}},
    {.line = 3,
     .as = ReadAs::kName,
     .n = kWhole,
     .field = Field::kUserName,
     .bound = kAliasBound,
     .write = {"%s\n"}},
    {.line = 4,
     .as = ReadAs::kName,
     .n = kWhole,
     .field = Field::kCallSign,
     .bound = kCallSignBound,
     .write = {"%s\n"}},
    {.line = 5, .as = ReadAs::kSlot, .slot = 0, .write = kKept},
    {.line = 6, .as = ReadAs::kText, .n = 1, .field = Field::kSex, .write = {"%c\n"}},
    {.line = 7, .as = ReadAs::kSlot, .slot = 1, .write = kKept},
    {.line = 8, .as = ReadAs::kRaw, .n = 8, .field = Field::kLastCallDate, .write = {"%s\n"}},
    {.line = 9, .as = ReadAs::kNumber, .field = Field::kScreenWidth, .write = {"%d\n"}},
    {.line = 10, .as = ReadAs::kNumber, .field = Field::kScreenLength, .write = {"%d\n"}},
    {.line = 11, .as = ReadAs::kNumber, .field = Field::kSecurity, .write = {"%d\n"}},
    {.line = 12, .as = ReadAs::kNumber, .field = Field::kCoSysopFlag, .write = {"%d\n"}},
    {.line = 13, .as = ReadAs::kNumber, .field = Field::kSysopFlag, .write = {"%d\n"}},
    {.line = 14, .as = ReadAs::kNumber, .field = Field::kANSI, .write = {"%d\n"}},
    // Rewritten from ModemBPS at exit.
    {.line = 15,
     .as = ReadAs::kSkipped,
     .write =
         {.format = "1\n", .as = WriteAs::kFlag, .field = Field::kModemBPS, .otherwise = "0\n"}},
    {.line = 16,
     .as = ReadAs::kSpecial,
     .field = Field::kTimeLeft,
     .effect =
         [](const LineRead& r) {
           // The file gives seconds and the record keeps minutes: "    2700.00" becomes 45 and 659
           // becomes 10. Dividing before the narrowing matters, because 36000 seconds do not fit
           // 16 bits while the 600 minutes do. The odd seconds are dropped, so 659 goes back as
           // 600.
           r.door.TimeLeft = static_cast<std::int16_t>(InfoNumber(r.line) / 60);
           return true;
         },
     .write = {"    %d.00\n", WriteAs::kTimesSixty}},
    {.line = 17, .as = ReadAs::kSlot, .slot = 3, .write = kKept},
    {.line = 18, .as = ReadAs::kSlot, .slot = 4, .write = kKept},
    {.line = 19, .as = ReadAs::kSlot, .slot = 5, .write = kKept},
    // "KB" (a local session) has no digits and so reads as 0.
    {.line = 20,
     .as = ReadAs::kLongNumber,
     .field = Field::kModemBPS,
     .write = {.format = "%lu\n", .local = "KB\n"}},
    {.line = 21,
     .as = ReadAs::kPortNumber,
     .field = Field::kComPort,
     .write = {"%d\n", WriteAs::kPlusOne}},
    {.line = 22, .as = ReadAs::kSlot, .slot = 6, .write = kKept},
    // The password is kept exactly as the board wrote it: capitalising it
    // would hand the board back another password at exit.
    {.line = 23,
     .as = ReadAs::kText,
     .n = kWhole,
     .field = Field::kPassword,
     .bound = kPasswordBound,
     .write = {"%s\n"}},
    {.line = 24, .as = ReadAs::kSlot, .slot = 2, .write = kKept},
    {.line = 25, .as = ReadAs::kSlot, .slot = 7, .write = kKept},
    {.line = 26, .as = ReadAs::kSlot, .slot = 8, .write = kKept},
    {.line = 27, .as = ReadAs::kSlot, .slot = 9, .write = kKept},
    {.line = 28, .as = ReadAs::kSlot, .slot = 10, .write = kKept},
    {.line = 29, .as = ReadAs::kSlot, .slot = 11, .write = kKept},
    {.line = 30, .as = ReadAs::kSlot, .slot = 12, .write = kKept},
};
// Checked while compiling, which is why the table is constexpr. A row added without its write part
// stops the build instead of shortening the file at exit.
static_assert(WritesEveryLine(kChainTxtLayout), "every CHAIN.TXT line is written back");

}  // namespace

std::span<const LayoutRow> ChainTxtWriteTable() {
  return kChainTxtLayout;
}

std::span<const LayoutRow> ChainTxtLayout() {
  return kChainTxtLayout;
}

// Fills the fields and slots 0 to 12 of SavedLines. The write rows take their values from there,
// so code that runs between the read and the exit must leave those slots alone.
bool ReadChainTxt(const platform::ByteSource& file, DoorContext& door) {
  // Marks the record as CHAIN.TXT whatever the result of the read, so the kind alone does not tell
  // that the lines were read.
  door.InfoFileKind = kChainTxt;
  return InfoFileReader(file).ReadLayout(kChainTxtLayout, door);
}

}  // namespace doorenv
