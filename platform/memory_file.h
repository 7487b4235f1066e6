#pragma once
// A file held in memory, for parser tests and fuzz targets: its bytes, and
// the failures a real file can show, injected where a test wants them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_source.h"

namespace platform {

class MemoryFile final : public ByteSource {
 public:
  explicit MemoryFile(std::string_view bytes = {}) : bytes_(bytes) {}

  // Any read that reaches the offset fails with an error (-1), as a bad
  // sector or a vanished NFS server would. With ShortReadAt at the same
  // offset, the bytes before it still come and the next read fails, as a
  // read ending in a bad sector does.
  MemoryFile& FailReadAt(std::uint64_t offset) {
    failAt_ = offset;
    return *this;
  }
  // Any read that reaches the offset stops there, as when the file was cut
  // short while it was read; later reads from the offset on see the rest.
  MemoryFile& ShortReadAt(std::uint64_t offset) {
    shortAt_ = offset;
    return *this;
  }
  // Size() fails.
  MemoryFile& FailSize() {
    failSize_ = true;
    return *this;
  }
  // The file is there but does not open, as one without read permission or
  // locked by its writer (for MemoryFileSystem).
  MemoryFile& FailOpen() {
    failOpen_ = true;
    return *this;
  }
  bool OpenFails() const { return failOpen_; }

  std::optional<std::uint64_t> Size() const override;
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override;

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::optional<std::uint64_t> failAt_;
  std::optional<std::uint64_t> shortAt_;
  bool failSize_ = false;
  bool failOpen_ = false;
};

}  // namespace platform
