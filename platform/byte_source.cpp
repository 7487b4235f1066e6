/*
 * Turns reads at an offset into sequential ones; errors leave the position unchanged.
 */
#include "platform/byte_source.h"

namespace platform {

std::ptrdiff_t SequentialReader::Read(std::span<char> buffer) {
  const std::ptrdiff_t n = source_.ReadAt(position_, buffer);
  if (n > 0) position_ += static_cast<std::uint64_t>(n);
  return n;
}

}  // namespace platform
