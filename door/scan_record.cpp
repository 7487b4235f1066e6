/*
 * Turns a ScanRecord into a flat little-endian byte string and back. The encoder writes
 * fixed-width fields, then the name behind its length, then a hash of all the bytes before it. The
 * decoder checks that hash first and then takes the fields in the same order. The two must change
 * together, with kVersion raised when the layout changes, or an old record would be read with the
 * wrong meaning.
 */
#include "door/scan_record.h"

#include <array>

namespace door {
namespace {

constexpr std::string_view kMagic = "LKPSCAN\x1a";
constexpr std::uint16_t kVersion = 1;
// A missing value and a found zero are both stored as zero; these bits tell them apart.
constexpr unsigned char kHasName = 1, kHasActivity = 2, kHasCtrlZ = 4;

// Lowest byte first: 300 in two bytes becomes 0x2C, 0x01. The value must fit the width, as higher
// bits are dropped.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Reads little-endian numbers off the front of the bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  // Too few bytes give nothing and leave the rest untouched. Each byte goes through unsigned char,
  // since a negative char would otherwise spread its sign over the higher bits.
  std::optional<std::uint64_t> Number(int bytes) {
    if (rest_.size() < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)])}
               << (8 * i);
    }
    rest_.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
  }
  std::optional<std::string_view> Text(std::size_t length) {
    if (rest_.size() < length) return std::nullopt;
    const std::string_view text = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return text;
  }
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string EncodeScanRecord(const ScanRecord& r) {
  std::string out(kMagic);
  PutNumber(out, kVersion, 2);
  for (const std::uint64_t value :
       {r.device, r.inode, r.offset, r.headHash, r.tailHash, r.rulesHash}) {
    PutNumber(out, value, 8);
  }
  PutNumber(out, static_cast<std::uint64_t>(r.fullScanAt), 8);
  const unsigned char flags = (r.found.name ? kHasName : 0) |
                              (r.found.activity ? kHasActivity : 0) |
                              (r.found.ctrlZ ? kHasCtrlZ : 0);
  out.push_back(static_cast<char>(flags));
  PutNumber(out, r.found.activity.value_or(0), 2);
  PutNumber(out, r.found.ctrlZ.value_or(0), 8);
  const std::string name = r.found.name.value_or("").substr(0, kLogPieceLength);
  out.push_back(static_cast<char>(name.size()));
  out += name;
  // The hash is computed before PutNumber appends to the string, so it covers everything up to
  // itself.
  PutNumber(out, HashBytes(out), 8);
  return out;
}

std::optional<ScanRecord> DecodeScanRecord(std::string_view bytes) {
  // The lower bound keeps the subtraction below from wrapping.
  if (bytes.size() < kMagic.size() + 8 || bytes.size() > kScanRecordMaxBytes) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader check(bytes.substr(body.size()));
  if (check.Number(8) != HashBytes(body)) return std::nullopt;
  Reader in(body);
  if (in.Text(kMagic.size()) != kMagic || in.Number(2) != kVersion) return std::nullopt;
  ScanRecord r;
  std::array<std::uint64_t*, 6> fields = {&r.device,   &r.inode,    &r.offset,
                                          &r.headHash, &r.tailHash, &r.rulesHash};
  for (std::uint64_t* field : fields) {
    const auto value = in.Number(8);
    if (!value) return std::nullopt;
    *field = *value;
  }
  const auto at = in.Number(8);
  const auto flags = in.Number(1);
  const auto activity = in.Number(2);
  const auto ctrlZ = in.Number(8);
  const auto nameLength = in.Number(1);
  // A read past the end yields nothing, so one check after the five reads catches a record that
  // stops early.
  if (!at || !flags || !activity || !ctrlZ || !nameLength) return std::nullopt;
  if ((*flags & ~std::uint64_t{kHasName | kHasActivity | kHasCtrlZ}) != 0) return std::nullopt;
  if (*nameLength >= kLogPieceLength) return std::nullopt;
  const auto name = in.Text(static_cast<std::size_t>(*nameLength));
  // Bytes left over after the name also make the record invalid.
  if (!name || !in.Done()) return std::nullopt;
  if (!(*flags & kHasName) && !name->empty()) return std::nullopt;
  // The remembered text ends before the offset; before offset 0 nothing
  // can have been found.
  if ((*flags & kHasCtrlZ) && *ctrlZ >= r.offset) return std::nullopt;
  if (r.offset == 0 && *flags != 0) return std::nullopt;
  // Undoes the encoder's cast to unsigned, so a negative time survives the round trip.
  r.fullScanAt = static_cast<std::int64_t>(*at);
  if (*flags & kHasName) r.found.name = std::string(*name);
  if (*flags & kHasActivity) r.found.activity = static_cast<std::size_t>(*activity);
  if (*flags & kHasCtrlZ) r.found.ctrlZ = *ctrlZ;
  return r;
}

}  // namespace door
