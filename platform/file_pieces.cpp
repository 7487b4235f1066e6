/*
 * Walks a byte source from an offset to its end and hands it on in pieces, reporting holes as a
 * count of zeros without reading them. The size is taken once at the start, so later growth is not
 * seen.
 */
#include "platform/file_pieces.h"

#include <algorithm>
#include <vector>

namespace platform {

bool ForEachPiece(const ByteSource& source, std::uint64_t from,
                  const std::function<bool(const FilePiece&)>& take) {
  const auto size = source.Size();
  if (!size) return false;
  const std::uint64_t end = *size;
  std::vector<char> buffer(kFilePieceSize);
  std::uint64_t at = from;
  while (at < end) {
    const std::uint64_t data = source.DataFrom(at, end);
    if (data > at) {
      // With data starting at 4096, a walk from 0 gives one piece of 4096 zeros and no bytes. A
      // refusal by take ends the walk but still counts as success.
      if (!take({.offset = at, .bytes = {}, .zeros = data - at})) return true;
      at = data;
      continue;
    }
    const std::uint64_t hole = source.HoleFrom(at, end);
    while (at < hole) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(hole - at, buffer.size()));
      const std::ptrdiff_t got = source.ReadAt(at, std::span<char>(buffer.data(), want));
      if (got < 0) return false;
      if (got == 0) return true;  // the file was cut meanwhile
      const auto count = static_cast<std::size_t>(got);
      // The buffer is used again for the next read, so the bytes are good only during this call.
      if (!take({.offset = at, .bytes = std::span<const char>(buffer.data(), count), .zeros = 0})) {
        return true;
      }
      at += count;
    }
  }
  return true;
}

}  // namespace platform
