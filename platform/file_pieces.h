#pragma once
// A file read front to back in pieces of a fixed size, so the memory used
// stays the same whatever the file's size. The holes of a sparse file come
// as runs of zero bytes and are never read, so a file of many gigabytes that
// holds next to nothing is passed over as quickly as a small one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/byte_source.h"

namespace platform {

// The largest piece handed over at once.
constexpr std::size_t kFilePieceSize = 64 * 1024;

struct FilePiece {
  std::uint64_t offset = 0;     // where in the file the piece starts
  std::span<const char> bytes;  // the bytes read; empty for a hole
  std::uint64_t zeros = 0;      // a hole: this many zero bytes
};

// Hands the pieces from `from` to the source's end (its size when the walk
// starts) to `take`, in order, until `take` returns false. False on a read
// error or when the size cannot be had.
bool ForEachPiece(const ByteSource& source, std::uint64_t from,
                  const std::function<bool(const FilePiece&)>& take);

}  // namespace platform
