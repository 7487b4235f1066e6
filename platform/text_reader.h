#pragma once
// Line reading with the C library's fgets semantics over a DOS text file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_source.h"

namespace platform {

// A Ctrl-Z byte ends a DOS text file.
constexpr char kCtrlZ = 0x1A;

enum class CarriageReturns {
  kDropAll,             // every CR is dropped, wherever it stands
  kDropBeforeLineFeed,  // DOS text mode: CR LF reads as LF, a lone CR is kept
};

class TextReader {
 public:
  // Reads the source from the start offset on; the source must outlive the
  // reader. A short read is read past, as fgets does: only a read that gives
  // nothing ends the text.
  TextReader(const ByteSource& source, CarriageReturns carriageReturns, std::uint64_t start = 0);

  // Reads one line into `line`: at most bound - 1 characters, stopping after a
  // line feed, which is kept. A longer line continues in the next read. A
  // Ctrl-Z byte (0x1A) ends the file. Returns false, leaving `line` empty,
  // when nothing could be read (end of file or a read error). A bound below 2
  // reads nothing.
  bool ReadLine(std::string& line, std::size_t bound);

  // True once a read of the source failed: the text handed out so far is all
  // that came before the error, and the end that followed is not the end of
  // the file. A reader that must not take a damaged file for a short one
  // asks this after its last line.
  bool Failed() const { return failed_; }

 private:
  bool Fill();
  // Next byte after the CR rule and Ctrl-Z; -1 at the end.
  int Next();

  SequentialReader source_;
  CarriageReturns carriageReturns_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace platform
