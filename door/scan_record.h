#pragma once
// What the door remembers of one callers log between starts: what a scan
// from the log's start up to a line's end found, and the key that tells
// whether the log is still the one scanned. Kept as one small record that
// checks itself (magic, version, checksum), so a torn, truncated or foreign
// file is never taken for one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/callers_log.h"

namespace door {

// Bytes hashed at the log's start and just before the remembered offset.
constexpr std::uint64_t kKeySpan = 4096;

struct ScanRecord {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Just past a line feed: the findings are those of the bytes before it.
  std::uint64_t offset = 0;
  std::uint64_t headHash = 0;   // the first min(offset, kKeySpan) bytes
  std::uint64_t tailHash = 0;   // the min(offset, kKeySpan) bytes before offset
  std::uint64_t rulesHash = 0;  // the table and every rule the findings depend on
  std::int64_t fullScanAt = 0;  // seconds since 1970 of the last scan from the start
  LogFindings found;            // found.ctrlZ: the text ended there

  friend bool operator==(const ScanRecord&, const ScanRecord&) = default;
};

// 64-bit FNV-1a, continuing from `hash`.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash = kHashStart);

std::string EncodeScanRecord(const ScanRecord& record);

// Nothing unless the bytes are exactly one whole record of this version.
std::optional<ScanRecord> DecodeScanRecord(std::string_view bytes);

// A record is never larger than this.
constexpr std::size_t kScanRecordMaxBytes = 256;

}  // namespace door
