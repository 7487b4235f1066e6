// EXITINFO.BBS read and written back. Input: one flag byte, then the file
// (0xFE runs expanded, see fuzz::Expand, so the large record's 2363 bytes and
// more are reached from a small input). Flag bit 0 changes the session before
// the write as a door's run does (time, texts longer than the record's room,
// numbers beyond 16 bits); bit 1 looks for the file by an absolute
// InfoFileDir instead of the current directory.
//
// Checked beyond "no crash": the record is read exactly when the file is at
// least 452 bytes long, by the layout of its size; WriteExitInfo then
// succeeds, clears ExitInfoRead and releases the image; the written file is
// never shorter than the input or the record, the bytes behind the record
// are unchanged, and so is every byte of the record that no written row or
// list entry covers (a byte the old file lacked is 0). Without the session
// change, reading the written file gives the same fields; in any case
// reading it and writing it back again gives the same bytes. A file that
// was not read is left alone.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "doorenv/context/door_context.h"
#include "doorenv/dropfile/info_fields.h"
#include "doorenv/exitinfo/exit_info.h"
#include "doorenv/exitinfo/exit_info_layout.h"
#include "fuzz_support.h"

namespace {

using doorenv::DoorContext;
using doorenv::Field;
using doorenv::RecordForm;

constexpr char kName[] = "EXITINFO.BBS";

std::size_t Width(const doorenv::RecordRow& row) {
  switch (row.form) {
    case RecordForm::kString:
      return row.n + 1u;
    case RecordForm::kU16:
    case RecordForm::kS16:
      return 2;
    case RecordForm::kU32:
      return 4;
    default:
      return 1;
  }
}

// The record bytes a write may change.
std::vector<bool> Written(const doorenv::ExitInfoLayout& layout, const DoorContext& door) {
  std::vector<bool> mask(layout.length, false);
  auto mark = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < mask.size(); ++i) mask[i] = true;
  };
  for (const auto& block : layout.blocks) {
    for (const auto& row : block.rows) {
      if (row.use == doorenv::RecordUse::kReadOnly) continue;
      mark(block.offset + row.offset, Width(row));
    }
  }
  if (layout.hasList) {
    const std::size_t entries = std::min<std::size_t>(door.ExitInfoListDepth, 20);
    mark(454, 1);
    mark(455, doorenv::kExitInfoListEntrySize * entries);
    mark(635, doorenv::kExitInfoListEntrySize);
  }
  return mask;
}

void ChangeSession(DoorContext& d) {
  d.TimeLeft = 1234;
  d.TimeUsedToday = 65535;
  d.UserName = "A Name Longer Than Thirty Five Characters";
  d.City = "X";
  d.DataPhone = "123456789012345";
  d.Sex = "";
  d.NumberOfCalls = 70000;
  d.Uploads = 0xFFFFFFFFu;
  d.ChatReason = std::string(90, 'c');
  d.StatusLineNumber = -5;
  d.ExitInfoListDepth = static_cast<std::uint8_t>(d.ExitInfoListDepth + 7);
  d.WantChat = 200;
}

DoorContext Fresh(const std::string& dir) {
  DoorContext door;
  door.InfoFileDir = dir;
  return door;
}

// What a read of the record gives: every field, the settings the record
// sets and the list.
struct Snapshot {
  std::vector<std::string> texts;
  std::vector<std::int64_t> numbers;
  std::vector<int> settings;
  std::array<std::array<char, doorenv::kExitInfoListEntrySize>, doorenv::kExitInfoListSlots> list;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const DoorContext& d) {
  Snapshot s;
  for (int f = static_cast<int>(Field::kNone) + 1; f <= static_cast<int>(Field::kStatusLineNumber);
       ++f) {
    s.texts.push_back(doorenv::FieldText(d, static_cast<Field>(f)));
    s.numbers.push_back(doorenv::FieldNumber(d, static_cast<Field>(f)));
  }
  s.settings = {d.InfoFileKind, d.ANSI, d.AVATAR, d.PagePausing, d.ExitInfoListDepth};
  s.list = d.ExitInfoList;
  return s;
}

void CheckSame(const Snapshot& a, const Snapshot& b) {
  for (std::size_t i = 0; i < a.texts.size(); ++i) {
    if (a.texts[i] != b.texts[i] || a.numbers[i] != b.numbers[i]) {
      std::fprintf(stderr, "field %zu: \"%s\" %lld against \"%s\" %lld\n", i + 1,
                   a.texts[i].c_str(), static_cast<long long>(a.numbers[i]), b.texts[i].c_str(),
                   static_cast<long long>(b.numbers[i]));
      fuzz::Fail("the written record reads back with other fields");
    }
  }
  fuzz::Check(a.settings == b.settings, "the written record reads back with other settings");
  fuzz::Check(a.list == b.list, "the written record reads back with another list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& scratch = fuzz::ScratchDir();
  if (size < 1) return -1;
  fuzz::ClearScratch();
  const std::uint8_t flags = data[0];
  const std::string input = fuzz::Expand(fuzz::Bytes(data + 1, size - 1), 8192, 64);
  const std::string dir = (flags & 2) ? scratch : "";
  fuzz::WriteFile(kName, input);

  DoorContext door = Fresh(dir);
  doorenv::ReadExitInfo(door);
  const doorenv::ExitInfoLayout* layout = doorenv::ExitInfoLayoutForSize(input.size());
  fuzz::Check((door.ExitInfoRead != 0) == (input.size() >= doorenv::kSmallestExitInfo),
              "a record was read from a file too short, or not from one long enough");
  if (!door.ExitInfoRead) {
    fuzz::Check(!doorenv::WriteExitInfo(door), "a record that was not read was written");
    fuzz::Check(fuzz::ReadFile(kName) == input, "a file that was not read changed");
    return 0;
  }
  fuzz::Check(layout != nullptr && door.InfoFileKind == layout->kind,
              "the record was read by another layout than its size's");
  fuzz::Check(door.ExitInfoRecord.size() == layout->length, "the image is not the record's size");
  const Snapshot asRead = Take(door);

  const bool changed = flags & 1;
  if (changed) ChangeSession(door);
  const std::vector<bool> mask = Written(*layout, door);
  fuzz::Check(doorenv::WriteExitInfo(door), "the record was not written back");
  fuzz::Check(!door.ExitInfoRead && door.ExitInfoRecord.empty(), "the image was not released");

  const auto first = fuzz::ReadFile(kName);
  fuzz::Check(first.has_value(), "the written file is gone");
  fuzz::Check(first->size() == std::max(input.size(), layout->length),
              "the written file is not as long as the old file or the record");
  for (std::size_t i = 0; i < first->size(); ++i) {
    if (i < mask.size() && mask[i]) continue;
    const char old = i < input.size() ? input[i] : '\0';
    if ((*first)[i] != old) {
      std::fprintf(stderr, "byte %zu: %02x, was %02x\n", i, (*first)[i] & 0xFF, old & 0xFF);
      fuzz::Fail("a byte no row writes changed");
    }
  }

  DoorContext again = Fresh(dir);
  again.TimeLeft = door.TimeLeft;  // from the text file: the base record only receives it
  doorenv::ReadExitInfo(again);
  fuzz::Check(again.ExitInfoRead && again.InfoFileKind == layout->kind,
              "the written file does not read back by the same layout");
  if (!changed) CheckSame(asRead, Take(again));
  fuzz::Check(doorenv::WriteExitInfo(again), "the written record was not written back again");
  const auto second = fuzz::ReadFile(kName);
  fuzz::Check(second.has_value() && second->size() == first->size(),
              "reading and writing the written file changed its size");
  for (std::size_t i = 0; i < first->size(); ++i) {
    if ((*second)[i] != (*first)[i]) {
      std::fprintf(stderr, "byte %zu: %02x, written first as %02x\n", i, (*second)[i] & 0xFF,
                   (*first)[i] & 0xFF);
      fuzz::Fail("reading and writing the written file changed it");
    }
  }
  return 0;
}
