#pragma once
// Line reading with the C library's fgets semantics over a DOS text file.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/share_file.h"

namespace platform {

// A Ctrl-Z byte ends a DOS text file.
constexpr char kCtrlZ = 0x1A;

enum class CarriageReturns {
  kDropAll,             // every CR is dropped, wherever it stands
  kDropBeforeLineFeed,  // DOS text mode: CR LF reads as LF, a lone CR is kept
};

class TextReader {
 public:
  // Reads from the file's current position; the file must outlive the reader.
  TextReader(File& file, CarriageReturns carriageReturns);

  // Reads one line into `line`: at most bound - 1 characters, stopping after a
  // line feed, which is kept. A longer line continues in the next read. A
  // Ctrl-Z byte (0x1A) ends the file. Returns false, leaving `line` empty,
  // when nothing could be read (end of file or a read error). A bound below 2
  // reads nothing.
  bool ReadLine(std::string& line, std::size_t bound);

 private:
  bool Fill();
  // Next byte after the CR rule and Ctrl-Z; -1 at the end.
  int Next();

  File& file_;
  CarriageReturns carriageReturns_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace platform
