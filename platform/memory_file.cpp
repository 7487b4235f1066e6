/*
 * Serves reads from a string, cutting or failing them at the injected offsets.
 */
#include "platform/memory_file.h"

#include <algorithm>

namespace platform {

std::optional<std::uint64_t> MemoryFile::Size() const {
  if (failSize_) return std::nullopt;
  return bytes_.size();
}

std::ptrdiff_t MemoryFile::ReadAt(std::uint64_t offset, std::span<char> buffer) const {
  const std::uint64_t size = bytes_.size();
  std::uint64_t end = std::min<std::uint64_t>(offset + buffer.size(), size);
  if (offset >= end) return 0;
  // The cut comes before the failure check: with both at 2, a read from 0 ends at 2 and succeeds,
  // and the next fails.
  if (shortAt_ && *shortAt_ > offset && *shortAt_ < end) end = *shortAt_;
  if (failAt_ && *failAt_ >= offset && *failAt_ < end) return -1;
  const auto count = static_cast<std::size_t>(end - offset);
  std::copy_n(bytes_.data() + offset, count, buffer.data());
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace platform
