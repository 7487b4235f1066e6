#pragma once
// The custom door information file: a file of the board's own layout, one
// value per line, whose layout the configuration file declares with one
// CustomFileLine line per line of the file.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doorenv/context/door_context.h"
#include "platform/file_system.h"
#include "platform/text_reader.h"

namespace doorenv {

// The open custom file while the configuration file is read.
class CustomInfoFile {
 public:
  CustomInfoFile() = default;
  CustomInfoFile(const CustomInfoFile&) = delete;  // the reader points into the file
  CustomInfoFile& operator=(const CustomInfoFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Open(std::string_view path);
  void Close();

  // Where the file is looked for and opened: the host's files unless told
  // otherwise (tests). The file system must outlive the custom file.
  void UseFiles(const platform::FileSystem& files) { files_ = &files; }
  const platform::FileSystem& Files() const { return *files_; }

  // The next line without its line end, at most 254 characters; the rest of
  // a longer line is dropped. Nothing at the end of the file.
  std::optional<std::string> NextLine();

 private:
  const platform::FileSystem* files_ = &platform::RealFileSystem();
  std::unique_ptr<platform::ByteSource> file_;
  std::optional<platform::TextReader> reader_;
};

// A CustomFileName line: finds the bare file name as the door information
// file is found and opens it, setting the fields a custom file starts from.
// Ignored when a custom file is open already or the session is local.
void OpenCustomInfoFile(DoorContext& door, CustomInfoFile& custom, std::string_view name);

// A CustomFileLine line: reads the custom file's next line and applies it by
// the line keyword. Ignored when no custom file is open.
void ReadCustomInfoLine(DoorContext& door, CustomInfoFile& custom, std::string_view lineKeyword);

// What the line keyword in the given slot does with one line of the file.
void ApplyCustomLine(DoorContext& door, std::size_t slot, std::string_view line);

}  // namespace doorenv
