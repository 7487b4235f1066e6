#pragma once
// Where the readers find and open the files they read: the host's own file
// system, or (for tests and fuzz targets) files held in memory, any of which
// may refuse to open. Only finding and reading go through here; writing,
// locking for update and replacing files stay on platform::File.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/dos_stamp.h"
#include "platform/file_info.h"
#include "platform/share_file.h"

namespace platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What the DOS-style path names.
  virtual FileType TypeOf(std::string_view dosPath) const = 0;

  // Its modification stamp; nothing when the path names nothing.
  virtual std::optional<DosStamp> StampOf(std::string_view dosPath) const = 0;

  // Opens it for reading with the sharing mode; nothing when it does not
  // open (missing, refused, locked against the mode, a directory).
  virtual std::unique_ptr<ByteSource> OpenForReading(std::string_view dosPath,
                                                     Share share) const = 0;
};

// The host's file system: platform::File, TypeOf and FileStamp.
const FileSystem& RealFileSystem();

}  // namespace platform
