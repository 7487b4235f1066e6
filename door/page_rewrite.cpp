#include "door/page_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/file_pieces.h"
#include "platform/record_lock.h"
#include "platform/replacement_file.h"
#include "platform/text_reader.h"

namespace door {
namespace {

// The rest mark: "\x1a" "LKP-REST " letters " " length " " old length "\x1a",
// the numbers as 20 digits, so the mark always has the same size and is found
// from the file's end.
constexpr std::string_view kMarkLead = "\x1aLKP-REST ";
constexpr std::size_t kSuffixAt = kMarkLead.size();
constexpr std::size_t kSuffixSize = 6;
constexpr std::size_t kDigits = 20;
constexpr std::size_t kLengthAt = kSuffixAt + kSuffixSize + 1;
constexpr std::size_t kOldLengthAt = kLengthAt + kDigits + 1;
constexpr std::size_t kMarkSize = kOldLengthAt + kDigits + 1;

// What the nameless file of a retired page file starts with.
constexpr std::string_view kRetired = "\x1aLKP-RETIRED\x1a";

// Whether the byte may stand at that place of a mark.
bool FitsMark(std::size_t at, char c) {
  const auto u = static_cast<unsigned char>(c);
  if (at < kSuffixAt) return c == kMarkLead[at];
  if (at < kSuffixAt + kSuffixSize) return std::isalnum(u) != 0;
  if (at == kLengthAt - 1 || at == kOldLengthAt - 1) return c == ' ';
  if (at + 1 == kMarkSize) return c == platform::kCtrlZ;
  return std::isdigit(u) != 0;
}

bool FitsMarkFrom0(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!FitsMark(i, bytes[i])) return false;
  }
  return true;
}

std::uint64_t Number(std::string_view digits) {
  std::uint64_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

std::string MarkText(std::string_view suffix, std::uint64_t length, std::uint64_t oldLength) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %020llu %020llu",
                static_cast<unsigned long long>(length),
                static_cast<unsigned long long>(oldLength));
  std::string mark(kMarkLead);
  mark += suffix;
  mark += numbers;
  mark += platform::kCtrlZ;
  return mark;
}

enum class Copied { kDone, kReadFailed, kWriteFailed };

// Copies the range of `from` to the start of the new file `to`, holes left
// as holes.
Copied CopyRest(const platform::ByteSource& from, PendingPages::Range range, platform::File& to) {
  std::uint64_t written = 0;
  bool ok = true;
  const bool read =
      platform::ForEachPiece(from, range.begin, [&](const platform::FilePiece& piece) {
        const std::uint64_t left = range.end - std::min(range.end, piece.offset);
        if (piece.zeros > 0) {
          written += std::min(piece.zeros, left);
        } else {
          const auto count =
              static_cast<std::size_t>(std::min<std::uint64_t>(piece.bytes.size(), left));
          ok = platform::WriteAt(to, written, std::string_view(piece.bytes.data(), count));
          written += count;
        }
        return ok && piece.offset + piece.bytes.size() + piece.zeros < range.end;
      });
  if (!ok) return Copied::kWriteFailed;
  if (!read || written != range.end - range.begin) return Copied::kReadFailed;
  return to.Truncate(written) ? Copied::kDone : Copied::kWriteFailed;
}

// Zeros the page file's data between the offsets; what lies in its holes
// is zero already.
bool ZeroData(platform::File& page, std::uint64_t from, std::uint64_t to,
              const std::vector<char>& zeros) {
  for (std::uint64_t at = from; at < to;) {
    const std::uint64_t data = page.DataFrom(at, to);
    if (data >= to) break;
    const std::uint64_t hole = std::max(page.HoleFrom(data, to), data + 1);
    for (std::uint64_t done = data; done < hole;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(hole - done, zeros.size()));
      if (!platform::WriteAt(page, done, std::string_view(zeros.data(), n))) return false;
      done += n;
    }
    at = hole;
  }
  return true;
}

// Copies the side file's first `length` bytes over the page file's front.
bool CopyOver(const platform::ByteSource& side, std::uint64_t length, platform::File& page) {
  const std::vector<char> zeros(platform::kFilePieceSize, '\0');
  std::uint64_t covered = 0;
  bool ok = true;
  const bool read = platform::ForEachPiece(side, 0, [&](const platform::FilePiece& piece) {
    const std::uint64_t end =
        std::min(length, piece.offset + piece.zeros + std::uint64_t{piece.bytes.size()});
    if (piece.offset >= end) return false;
    if (piece.zeros > 0) {
      ok = ZeroData(page, piece.offset, end, zeros);
    } else {
      const auto count = static_cast<std::size_t>(end - piece.offset);
      ok = platform::WriteAt(page, piece.offset, std::string_view(piece.bytes.data(), count));
    }
    covered = end;
    return ok && covered < length;
  });
  return ok && read && covered == length;
}

// Step 3: the later pages from the side file over the page file, which is
// then cut to them, each step flushed before the next.
bool Finish(platform::File& page, const platform::ByteSource& side, std::uint64_t length) {
  return CopyOver(side, length, page) && page.Sync() && page.Truncate(length) && page.Sync();
}

// Where no side file can be written (a directory this user may not write,
// a full disk): the later pages are moved to the front of the page file
// itself, as the board's own reader would, and the file cut there. Only
// bytes already read are written over; a kill half-way garbles the file,
// which is why the side file comes first wherever it can be had.
bool MoveToFront(platform::File& page, PendingPages::Range range) {
  const std::vector<char> zeros(platform::kFilePieceSize, '\0');
  const std::uint64_t shift = range.begin;
  bool ok = true;
  const bool read =
      platform::ForEachPiece(page, range.begin, [&](const platform::FilePiece& piece) {
        const std::uint64_t end =
            std::min(range.end, piece.offset + piece.zeros + std::uint64_t{piece.bytes.size()});
        if (piece.zeros > 0) {
          ok = ZeroData(page, piece.offset - shift, end - shift, zeros);
        } else {
          const auto count = static_cast<std::size_t>(end - piece.offset);
          ok = platform::WriteAt(page, piece.offset - shift,
                                 std::string_view(piece.bytes.data(), count));
        }
        return ok && end < range.end;
      });
  return ok && read && page.Truncate(range.end - range.begin);
}

}  // namespace

std::optional<RestMark> FindRestMark(const platform::ByteSource& file) {
  const auto size = file.Size();
  if (!size) return std::nullopt;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(*size, kMarkSize));
  std::string tail(n, '\0');
  if (file.ReadAt(*size - n, tail) != static_cast<std::ptrdiff_t>(n)) return std::nullopt;
  RestMark mark;
  if (n == kMarkSize && FitsMarkFrom0(tail)) {
    const std::uint64_t oldLength = Number(std::string_view(tail).substr(kOldLengthAt, kDigits));
    const std::uint64_t length = Number(std::string_view(tail).substr(kLengthAt, kDigits));
    if (oldLength + kMarkSize == *size && length <= oldLength) {
      mark.kind = RestMark::Kind::kWhole;
      mark.at = oldLength;
      mark.suffix = tail.substr(kSuffixAt, kSuffixSize);
      mark.length = length;
    }
    return mark;
  }
  // A mark whose one write a kill cut at a page boundary: the front of it.
  for (std::size_t i = 0; i < n; ++i) {
    if (tail[i] == platform::kCtrlZ && FitsMarkFrom0(std::string_view(tail).substr(i))) {
      mark.kind = RestMark::Kind::kCutShort;
      mark.at = *size - (n - i);
      break;
    }
  }
  return mark;
}

std::optional<std::string> RestSidePath(const std::string& hostPath, const RestMark& mark) {
  if (mark.kind != RestMark::Kind::kWhole) return std::nullopt;
  return platform::ReplacementFile::SideFilePath(hostPath, mark.suffix);
}

bool SettlePageFile(platform::File& file, const std::string& hostPath) {
  const auto mark = FindRestMark(file);
  if (!mark) return false;
  switch (mark->kind) {
    case RestMark::Kind::kNone:
      return true;
    case RestMark::Kind::kCutShort:
      // Only text after a Ctrl-Z goes: what the file reads stays the same.
      return file.Truncate(mark->at) && file.Sync();
    case RestMark::Kind::kWhole:
      break;
  }
  const auto sidePath = RestSidePath(hostPath, *mark);
  if (!sidePath) return false;
  auto side =
      platform::File::OpenPlain(*sidePath, platform::Access::kRead, platform::Share::kDenyNone);
  if (!side || side->Size() != mark->length || !Finish(file, *side, mark->length)) return false;
  side->Close();  // before its name goes, or an NFS client only renames it aside
  platform::RemoveFile(*sidePath);
  return true;
}

Kept KeepRest(platform::File& file, const std::string& hostPath, PendingPages::Range rest) {
  auto side = platform::ReplacementFile::NewSideFile(hostPath);
  if (!side) return MoveToFront(file, rest) ? Kept::kKept : Kept::kNotKept;
  const std::string sidePath =
      platform::ReplacementFile::SideFilePath(hostPath, side->suffix).value_or("");
  auto dropSide = [&] {
    side->file.Close();
    platform::RemoveFile(sidePath);
  };
  const std::uint64_t length = rest.end - rest.begin;
  const auto size = file.Size();
  const Copied copied = size ? CopyRest(file, rest, side->file) : Copied::kReadFailed;
  if (copied != Copied::kDone) {
    dropSide();
    // Moved within the page file, a read failing half-way would garble it.
    if (copied == Copied::kReadFailed) return Kept::kNotKept;
    return MoveToFront(file, rest) ? Kept::kKept : Kept::kNotKept;
  }
  // Whoever may use the page file may finish a rewrite cut off; where the
  // group cannot be kept, the next reader on this node does.
  platform::ReplacementFile::GiveAccessOf(side->file, file);
  const std::string mark = MarkText(side->suffix, length, *size);
  if (!side->file.Sync() || !platform::WriteAt(file, *size, mark) || !file.Sync()) {
    file.Truncate(*size);
    dropSide();
    return Kept::kNotKept;
  }
  if (!Finish(file, side->file, length)) return Kept::kTaken;
  dropSide();
  return Kept::kKept;
}

bool IsRetired(const platform::ByteSource& file) {
  std::string head(kRetired.size(), '\0');
  return file.ReadAt(0, head) == static_cast<std::ptrdiff_t>(head.size()) && head == kRetired;
}

void RetirePageFile(platform::File& file, std::string_view dosPath) {
  if (!platform::RemoveFile(dosPath)) {
    file.Truncate(0);
    return;
  }
  file.Truncate(0);
  platform::WriteAt(file, 0, kRetired);
  file.Sync();
}

}  // namespace door
