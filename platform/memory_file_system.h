#pragma once
// Files held in memory by their DOS-style paths, for the tests and fuzz
// targets of readers that find and open their files themselves.
//
// Paths match as DOS names do: letter case ignored, '\' and '/' the same
// separator, a run of separators one, a leading ".\" the current directory
// (so "DOOR.SYS" and ".\DOOR.SYS" name one file). Nothing here is a
// directory.

#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/memory_file.h"

namespace platform {

class MemoryFileSystem final : public FileSystem {
 public:
  // Holds a file at the path (replacing one held there); the file returned
  // takes the failures to inject, FailOpen among them.
  MemoryFile& Add(std::string_view dosPath, std::string_view bytes, DosStamp stamp = {});
  MemoryFile& Add(std::string_view dosPath, MemoryFile file, DosStamp stamp = {});

  // kRegular for a file held, kNone otherwise.
  FileType TypeOf(std::string_view dosPath) const override;
  std::optional<DosStamp> StampOf(std::string_view dosPath) const override;
  // The file held there, read in place (it must outlive what is returned);
  // nothing when none is held or it was set to fail to open. Sharing modes
  // are not kept: what they do shows on real files only.
  std::unique_ptr<ByteSource> OpenForReading(std::string_view dosPath, Share share) const override;

 private:
  struct Entry {
    MemoryFile file;
    DosStamp stamp;
  };
  const Entry* Find(std::string_view dosPath) const;

  std::map<std::string, Entry> entries_;
};

}  // namespace platform
