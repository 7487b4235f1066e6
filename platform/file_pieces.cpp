#include "platform/file_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

// The first offset at or after `at` that holds data: `at` itself where the
// file system does not tell (it then counts the whole file as data), the
// end when only a hole follows.
std::uint64_t NextData(int fd, std::uint64_t at, std::uint64_t end) {
  const off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
  if (data >= 0) return std::min(static_cast<std::uint64_t>(data), end);
  return errno == ENXIO ? end : at;
}

// Where the data from `at` runs into a hole (or the end).
std::uint64_t NextHole(int fd, std::uint64_t at, std::uint64_t end) {
  const off_t hole = ::lseek(fd, static_cast<off_t>(at), SEEK_HOLE);
  if (hole < 0 || static_cast<std::uint64_t>(hole) <= at) return end;
  return std::min(static_cast<std::uint64_t>(hole), end);
}

}  // namespace

bool ForEachPiece(File& file, std::uint64_t from,
                  const std::function<bool(const FilePiece&)>& take) {
  const auto size = file.Size();
  if (!size) return false;
  const std::uint64_t end = *size;
  std::vector<char> buffer(kFilePieceSize);
  std::uint64_t at = from;
  while (at < end) {
    const std::uint64_t data = NextData(file.Descriptor(), at, end);
    if (data > at) {
      if (!take({.offset = at, .bytes = {}, .zeros = data - at})) return true;
      at = data;
      continue;
    }
    const std::uint64_t hole = NextHole(file.Descriptor(), at, end);
    while (at < hole) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(hole - at, buffer.size()));
      const std::ptrdiff_t got = file.ReadAt(at, std::span<char>(buffer.data(), want));
      if (got < 0) return false;
      if (got == 0) return true;  // the file was cut meanwhile
      const auto count = static_cast<std::size_t>(got);
      if (!take({.offset = at, .bytes = std::span<const char>(buffer.data(), count), .zeros = 0})) {
        return true;
      }
      at += count;
    }
  }
  return true;
}

}  // namespace platform
