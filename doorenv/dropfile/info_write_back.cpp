#include "doorenv/dropfile/info_write_back.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_writer.h"

namespace doorenv {
namespace {

// A writer that locks the old file is given a moment to finish with it.
constexpr std::chrono::milliseconds kLockWait{1000};

// A format as the text before its one conversion, the conversion and the
// text after it ("COM%d:\n" is "COM", "d", ":\n").
struct Conversion {
  std::string_view before, letters, after;
};

Conversion Split(std::string_view format) {
  const std::size_t percent = format.find('%');
  if (percent == std::string_view::npos) return {format, {}, {}};
  std::size_t end = percent + 1;
  while (end < format.size() && format[end] == 'l') ++end;
  if (end < format.size()) ++end;
  return {format.substr(0, percent), format.substr(percent + 1, end - percent - 1),
          format.substr(end)};
}

std::int64_t Adjusted(std::int64_t value, WriteAs as) {
  switch (as) {
    case WriteAs::kLow16:
      return value & 0xFFFF;
    case WriteAs::kSigned16:
      return static_cast<std::int16_t>(value);
    case WriteAs::kPlusOne:
      return value + 1;
    case WriteAs::kTimesSixty:
      return value * 60;
    default:
      return value;
  }
}

// The number as the conversion prints it in 32-bit C.
std::string NumberText(std::string_view letters, std::int64_t value) {
  if (letters == "d") return std::to_string(static_cast<std::int32_t>(value));
  if (letters == "c") return std::string(1, static_cast<char>(value));
  return std::to_string(static_cast<std::uint32_t>(value));  // "u" and "lu"
}

std::string FieldLine(const WriteForm& form, Field field, const DoorContext& door) {
  const Conversion c = Split(form.format);
  std::string value;
  if (IsTextField(field)) {
    value = FieldText(door, field);
    if (form.as == WriteAs::kCapitals) value = platform::UpperCase(value);
    // "%c" of an empty one-character text writes nothing rather than a NUL.
    if (c.letters == "c") value = value.substr(0, 1);
  } else {
    value = NumberText(c.letters, Adjusted(FieldNumber(door, field), form.as));
  }
  std::string line(c.before);
  line += value;
  line += c.after;
  return line;
}

struct KindTable {
  std::uint8_t kind;
  std::span<const LayoutRow> (*rows)();
  std::size_t lines;
};

const KindTable kKindTables[] = {
    {kDoorSysPartial, DoorSysWriteTable, 31},   {kDoorSysFull, DoorSysWriteTable, 52},
    {kDoorSysShort, DoorSysShortWriteTable, 5}, {kSfdoorsDat, SfdoorsDatWriteTable, 33},
    {kChainTxt, ChainTxtWriteTable, 30},
};

std::string ErrorText(int error) {
  return std::strerror(error);
}

}  // namespace

std::string WriteLine(const LayoutRow& row, const DoorContext& door) {
  const WriteForm& form = row.write;
  if (form.as == WriteAs::kKept) return row.slot == kNoSlot ? "" : door.SavedLines[row.slot].Str();
  if (form.local && door.ModemBPS == 0) return form.local;
  if (form.text) return form.text(door);
  if (!form.format) return {};  // a format that is not written back
  const Field field = form.field != Field::kNone ? form.field : row.field;
  if (form.as == WriteAs::kFlag) return FieldNumber(door, field) ? form.format : form.otherwise;
  return FieldLine(form, field, door);
}

std::string WriteLayout(std::span<const LayoutRow> rows, const DoorContext& door) {
  std::string text;
  for (const LayoutRow& row : rows) text += WriteLine(row, door);
  return platform::ToTextMode(text);
}

std::optional<std::span<const LayoutRow>> WriteTableOfKind(std::uint8_t kind) {
  for (const auto& table : kKindTables) {
    if (table.kind == kind) return table.rows().first(table.lines);
  }
  return std::nullopt;
}

WriteBackResult RewriteInfoFile(const DoorContext& door, const platform::WriteCall& write) {
  const auto rows = WriteTableOfKind(door.InfoFileKind);
  if (!rows || door.InfoFilePath.Empty()) return {};
  const std::string_view path = door.InfoFilePath;
  // A file that is there must still open for writing (a board may have made
  // it read-only); one that has gone is made anew. The open file is held,
  // locked, until the replacement is ready.
  std::optional<platform::File> old;
  if (platform::TypeOf(path) != platform::FileType::kNone) {
    if (!platform::File::Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone)) {
      return {false, "it could not be opened for writing (" + ErrorText(errno) + ")"};
    }
    old = platform::File::Open(path, platform::Access::kReadWrite, platform::Share::kCompat,
                               kLockWait);
    if (!old) {
      if (errno != EAGAIN && errno != EACCES)
        return {false, "it could not be opened for writing (" + ErrorText(errno) + ")"};
      return {false, "another program kept it locked for more than " +
                         std::to_string(kLockWait.count() / 1000) + " s"};
    }
  }
  errno = 0;
  if (platform::ReplaceFile(path, old ? &*old : nullptr, WriteLayout(*rows, door), write)) {
    return {true, ""};
  }
  const int error = errno;
  return {false, "the new file could not be written" +
                     (error != 0 ? " (" + ErrorText(error) + ")" : std::string())};
}

void RemoveWriteBackLeftovers(const DoorContext& door) {
  if (!WriteTableOfKind(door.InfoFileKind) || door.InfoFilePath.Empty()) return;
  platform::RemoveReplacementLeftovers(door.InfoFilePath.Str());
}

std::string WriteBackNotice(const DoorContext& door, const WriteBackResult& result) {
  if (result.written || result.failure.empty()) return {};
  return "the drop file " + platform::HostPath(door.InfoFilePath.Str()) +
         " was not rewritten with the caller's time: " + result.failure;
}

}  // namespace doorenv
