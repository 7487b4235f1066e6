#include "platform/text_reader.h"

#include <span>

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

TextReader::TextReader(const ByteSource& source, CarriageReturns carriageReturns,
                       std::uint64_t start)
    : source_(source, start), carriageReturns_(carriageReturns), buffer_(kBufferSize) {}

// Refills the buffer once it is used up; false when nothing more came.
bool TextReader::Fill() {
  if (pos_ < end_) return true;
  if (ended_) return false;
  pos_ = 0;
  end_ = 0;
  const std::ptrdiff_t n = source_.Read(std::span<char>(buffer_.data(), buffer_.size()));
  if (n < 0) failed_ = true;
  if (n <= 0) return false;
  end_ = static_cast<std::size_t>(n);
  return true;
}

int TextReader::Next() {
  for (;;) {
    if (ended_ || !Fill()) {
      ended_ = true;
      return -1;
    }
    const int c = static_cast<unsigned char>(buffer_[pos_++]);
    if (c == kCtrlZ) {
      ended_ = true;  // for good: nothing after it is text
      return -1;
    }
    if (c != '\r') return c;
    if (carriageReturns_ == CarriageReturns::kDropAll) continue;
    // Only a CR right before a LF goes; look ahead across the buffer's end.
    if (Fill() && buffer_[pos_] == '\n') {
      ++pos_;
      return '\n';
    }
    return '\r';
  }
}

bool TextReader::ReadLine(std::string& line, std::size_t bound) {
  line.clear();
  if (bound < 2) return false;
  while (line.size() < bound - 1) {
    const int c = Next();
    if (c < 0) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

}  // namespace platform
