#pragma once
// Bytes to read, wherever they live: an open file, or memory in tests and
// fuzz targets. Every reader of a board file reads through this, so a parser
// can be driven without touching the disk and with any failure injected.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The size in bytes, nothing on an error.
  virtual std::optional<std::uint64_t> Size() const = 0;

  // Reads at the offset until the buffer is full or the bytes end; returns
  // the count read, or -1 on an error. A count below the buffer's size is a
  // short read: the end, as far as the reader can tell.
  virtual std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const = 0;

  // A hint that the range will be read soon, so that a file can be fetched
  // from disk while the reader works on what it has; reading backwards gets
  // no read-ahead otherwise. Nothing is promised, nothing is reported.
  virtual void WillRead(std::uint64_t /*offset*/, std::uint64_t /*length*/) const {}

  // For a source with holes (a sparse file, whose holes read as zero bytes
  // and need not be read at all): where data starts at or after the offset,
  // `end` when only a hole follows; and where the data from the offset runs
  // into a hole, or `end`. By default every byte is data.
  virtual std::uint64_t DataFrom(std::uint64_t offset, std::uint64_t /*end*/) const {
    return offset;
  }
  virtual std::uint64_t HoleFrom(std::uint64_t /*offset*/, std::uint64_t end) const { return end; }
};

// Reads a source from front to back, as read() reads a file.
class SequentialReader {
 public:
  // The source must outlive the reader.
  explicit SequentialReader(const ByteSource& source, std::uint64_t start = 0)
      : source_(source), position_(start) {}

  // Like ByteSource::ReadAt at the current position, which moves past what
  // was read.
  std::ptrdiff_t Read(std::span<char> buffer);

  std::uint64_t Position() const { return position_; }
  void Seek(std::uint64_t position) { position_ = position; }

 private:
  const ByteSource& source_;
  std::uint64_t position_;
};

}  // namespace platform
