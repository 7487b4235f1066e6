#include "doorenv/exitinfo/exit_info.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/exitinfo/exit_info_layout.h"
#include "platform/share_file.h"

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

bool ReadRecord(const platform::ByteSource& file, std::uint64_t size, const ExitInfoLayout& layout,
                DoorContext& door) {
  std::vector<char> image(layout.length, '\0');  // what a short file lacks goes back as zeros
  const std::size_t first =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, layout.firstRead));
  if (!ReadPart(file, image, 0, first)) return false;
  LoadRecordBlock(layout.blocks[0], image, door);
  door.ANSI = door.UserAttributes & kAnsiBit;
  door.AVATAR = door.UserAttributes2 & kAvatarBit;
  if (layout.length > layout.firstRead &&
      !ReadPart(file, image, layout.firstRead, layout.length - layout.firstRead)) {
    return false;  // the base fields stay taken, but the record is not used
  }
  for (const auto& block : layout.blocks.subspan(1)) LoadRecordBlock(block, image, door);
  if (layout.hasList) LoadList(image, door);
  door.ExitInfoRecord = std::move(image);
  return true;
}

void Release(DoorContext& door) {
  door.ExitInfoRead = 0;
  std::vector<char>().swap(door.ExitInfoRecord);
}

}  // namespace

void ReadExitInfo(DoorContext& door, const platform::FileSystem& files) {
  door.ExitInfoRead = 0;
  const auto path = ExitInfoPath(door);
  if (!path) return;
  auto file = files.OpenForReading(*path, platform::Share::kCompat);
  if (!file) return;
  const auto size = file->Size();
  const ExitInfoLayout* layout = size ? ExitInfoLayoutForSize(*size) : nullptr;
  if (layout && ReadRecord(*file, *size, *layout, door)) {
    door.ExitInfoRead = 1;
    door.InfoFileKind = layout->kind;
  }
  door.PagePausing = door.UserAttributes & kPagePausingBit;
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
