#include "doorenv/exitinfo/exit_info.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/exitinfo/exit_info_layout.h"
#include "platform/share_file.h"
#include "platform/text_case.h"

namespace doorenv {
namespace {

constexpr char kExitInfoName[] = "EXITINFO.BBS";

constexpr std::uint8_t kAnsiBit = 8;
constexpr std::uint8_t kPagePausingBit = 4;
constexpr std::uint8_t kAvatarBit = 2;

// The kind-8 list tail: depth byte, twenty entries, one further entry.
constexpr std::size_t kListDepthAt = 454;
constexpr std::size_t kListAt = 455;
constexpr std::size_t kListRoom = 20;
constexpr std::size_t kListExtraAt = 635;

// A board that is itself just writing the record gets a moment to finish.
constexpr std::chrono::milliseconds kLockWait{1000};

std::optional<std::string> ExitInfoPath(const DoorContext& door) {
  return JoinPath(door.InfoFileDir, kExitInfoName);
}

// A depth above the room is copied as a full list: never beyond the record
// or the session's list.
std::size_t ListEntries(const DoorContext& door) {
  return std::min<std::size_t>(door.ExitInfoListDepth, kListRoom);
}

void LoadList(const std::vector<char>& image, DoorContext& door) {
  door.ExitInfoListDepth = static_cast<std::uint8_t>(image[kListDepthAt]);
  const std::size_t d = ListEntries(door);
  for (std::size_t i = 0; i < d; ++i) {
    std::memcpy(door.ExitInfoList[i].data(), &image[kListAt + kExitInfoListEntrySize * i],
                kExitInfoListEntrySize);
  }
  std::memcpy(door.ExitInfoList[d].data(), &image[kListExtraAt], kExitInfoListEntrySize);
}

void StoreList(const DoorContext& door, std::vector<char>& image) {
  image[kListDepthAt] = static_cast<char>(door.ExitInfoListDepth);  // as read, even above 20
  const std::size_t d = ListEntries(door);
  for (std::size_t i = 0; i < d; ++i) {
    std::memcpy(&image[kListAt + kExitInfoListEntrySize * i], door.ExitInfoList[i].data(),
                kExitInfoListEntrySize);
  }
  std::memcpy(&image[kListExtraAt], door.ExitInfoList[d].data(), kExitInfoListEntrySize);
}

// Reads the given part of the image; false unless all of it arrived.
bool ReadPart(const platform::ByteSource& file, std::vector<char>& image, std::size_t from,
              std::size_t count) {
  return file.ReadAt(from, std::span<char>(image).subspan(from, count)) ==
         static_cast<std::ptrdiff_t>(count);
}

// The caller's name the record's first block holds; empty when it has none.
std::string RecordUserName(const RecordBlock& block, std::span<const char> image) {
  for (const auto& row : block.rows) {
    if (row.field != Field::kUserName || row.form != RecordForm::kString) continue;
    const std::size_t at = block.offset + row.offset;
    const auto length = static_cast<unsigned char>(image[at]);
    if (length > row.n) return {};
    return std::string(image.data() + at + 1, length);
  }
  return {};
}

std::string ComparableName(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return platform::UpperCase(name);
}

enum class Record { kTaken, kFailed, kOtherCaller };

Record ReadRecord(const platform::ByteSource& file, std::uint64_t size,
                  const ExitInfoLayout& layout, DoorContext& door, std::string& recordName) {
  std::vector<char> image(layout.length, '\0');  // what a short file lacks goes back as zeros
  const std::size_t first =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, layout.firstRead));
  if (!ReadPart(file, image, 0, first)) return Record::kFailed;
  // Another caller's record would give this caller their name, time and
  // security, and take this session at exit.
  recordName = RecordUserName(layout.blocks[0], image);
  const std::string ours = ComparableName(door.UserName.View());
  if (!ours.empty() && !ComparableName(recordName).empty() && ComparableName(recordName) != ours) {
    return Record::kOtherCaller;
  }
  LoadRecordBlock(layout.blocks[0], image, door);
  door.ANSI = door.UserAttributes & kAnsiBit;
  door.AVATAR = door.UserAttributes2 & kAvatarBit;
  if (layout.length > layout.firstRead &&
      !ReadPart(file, image, layout.firstRead, layout.length - layout.firstRead)) {
    return Record::kFailed;  // the base fields stay taken, but the record is not used
  }
  for (const auto& block : layout.blocks.subspan(1)) LoadRecordBlock(block, image, door);
  if (layout.hasList) LoadList(image, door);
  door.ExitInfoRecord = std::move(image);
  return Record::kTaken;
}

// How much older than the drop file the record is; nothing when either has
// no stamp (a drop file named in the configuration by a path not found
// again, a file system without stamps).
std::optional<std::int64_t> OlderThanDropFile(const DoorContext& door, std::string_view path,
                                              const platform::FileSystem& files) {
  if (door.InfoFilePath.Empty()) return std::nullopt;
  const auto drop = files.StampOf(door.InfoFilePath.View());
  const auto record = files.StampOf(path);
  if (!drop || !record) return std::nullopt;
  return platform::StampSeconds(*drop) - platform::StampSeconds(*record);
}

void Release(DoorContext& door) {
  door.ExitInfoRead = 0;
  std::vector<char>().swap(door.ExitInfoRecord);
}

}  // namespace

ExitInfoReading ReadExitInfo(DoorContext& door, const platform::FileSystem& files) {
  ExitInfoReading reading;
  door.ExitInfoRead = 0;
  const auto path = ExitInfoPath(door);
  if (!path) return reading;
  reading.path = *path;
  if (files.TypeOf(*path) == platform::FileType::kNone) return reading;
  if (const auto older = OlderThanDropFile(door, *path, files);
      older && *older > kExitInfoSlackSeconds) {
    reading.verdict = ExitInfoVerdict::kOlderCall;
    reading.olderBy = *older;
    return reading;
  }
  auto file = files.OpenForReading(*path, platform::Share::kCompat);
  if (!file) return reading;
  reading.verdict = ExitInfoVerdict::kNoRecord;
  const auto size = file->Size();
  const ExitInfoLayout* layout = size ? ExitInfoLayoutForSize(*size) : nullptr;
  if (layout) {
    switch (ReadRecord(*file, *size, *layout, door, reading.recordName)) {
      case Record::kTaken:
        door.ExitInfoRead = 1;
        door.InfoFileKind = layout->kind;
        reading.verdict = ExitInfoVerdict::kTaken;
        break;
      case Record::kOtherCaller:
        reading.verdict = ExitInfoVerdict::kOtherCaller;
        break;
      case Record::kFailed:
        break;
    }
  }
  door.PagePausing = door.UserAttributes & kPagePausingBit;
  return reading;
}

bool WriteExitInfo(DoorContext& door, const platform::WriteCall& write) {
  if (!door.ExitInfoRead) return false;
  const ExitInfoLayout* layout = ExitInfoLayoutOfKind(door.InfoFileKind);
  const auto path = ExitInfoPath(door);
  if (!layout || !path || door.ExitInfoRecord.size() != layout->length) {
    Release(door);
    return false;
  }
  std::vector<char>& image = door.ExitInfoRecord;
  for (const auto& block : layout->blocks) StoreRecordBlock(block, door, image);
  if (layout->hasList) StoreList(door, image);

  // Held open (and locked) until the replacement is in place, so no other
  // writer that locks comes between the read of the old bytes and the rename.
  auto file = platform::File::Open(*path, platform::Access::kReadWrite, platform::Share::kCompat,
                                   kLockWait);
  const auto size = file ? file->Size() : std::nullopt;
  bool written = false;
  if (size) {
    std::string bytes(std::max<std::size_t>(static_cast<std::size_t>(*size), image.size()), '\0');
    if (file->ReadAt(0, std::span<char>(bytes.data(), *size)) ==
        static_cast<std::ptrdiff_t>(*size)) {
      std::copy(image.begin(), image.end(), bytes.begin());
      written = platform::ReplaceFile(*path, &*file, bytes, write);
    }
  }
  Release(door);
  return written;
}

}  // namespace doorenv
