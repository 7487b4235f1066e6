#include "door/special_bytes.h"

#include <cstring>

#include "platform/text_reader.h"

namespace door {
namespace {

// Sixteen bytes compared at once (SSE2, NEON or plain words, whatever the
// compiler has for the target).
using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Block);

template <typename Vector>
bool AnySet(const Vector& block) {
  static_assert(sizeof(Vector) == 16);
  std::uint64_t halves[2];
  std::memcpy(halves, &block, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

std::size_t FindSpecialBytes(std::string_view bytes, std::vector<std::uint32_t>& loneCrs) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const auto check = [&](std::size_t at) {
    if (data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n')) {
      loneCrs.push_back(static_cast<std::uint32_t>(at));
    }
  };
  std::size_t at = 0;
  // Each block is compared with the block one byte further on, so the last
  // byte is done one at a time.
  for (; at + kBlock < size; at += kBlock) {
    Block here;
    Block next;
    std::memcpy(&here, data + at, kBlock);
    std::memcpy(&next, data + at + 1, kBlock);
    const auto hits =
        (here == static_cast<unsigned char>(platform::kCtrlZ)) |
        ((here == static_cast<unsigned char>('\r')) & (next != static_cast<unsigned char>('\n')));
    if (!AnySet(hits)) continue;
    for (std::size_t i = at; i < at + kBlock; ++i) {
      if (data[i] == platform::kCtrlZ) return i;
      check(i);
    }
  }
  for (; at < size; ++at) {
    if (data[at] == platform::kCtrlZ) return at;
    check(at);
  }
  return size;
}

}  // namespace door
