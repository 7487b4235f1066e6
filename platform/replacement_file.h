#pragma once
// A new file that takes an existing file's place in one step. It is written
// where nobody can see it (an unnamed O_TMPFILE file in the same directory)
// and given the old name only when it is complete, so a reader finds the old
// file or the whole new one, and a process killed half-way leaves nothing
// behind. Where the file system refuses unnamed files it is written under a
// name of its own beside the old file ("DOOR.SYS.lkp-Xy12Ab"), which the next
// replacement of the same file removes if a kill left it there.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/share_file.h"

namespace platform {

class ReplacementFile {
 public:
  enum class Unnamed { kAllowed, kRefused };  // kRefused: as where O_TMPFILE fails

  // An empty new file for the host path's place, in its directory, readable
  // and writable by this user alone (mode 0600) until TakeAccessOf, and
  // locked exclusively until destroyed: whoever opens it once it is in place
  // waits until the replacement is finished. Nothing when the directory
  // cannot take a new file (not writable, full).
  static std::optional<ReplacementFile> Beside(const std::string& hostPath,
                                               Unnamed unnamed = Unnamed::kAllowed);

  // Removes what replacements of the host path's file left beside it when
  // they were killed before taking its place: files of this user only, with
  // the names this program gives them (and the names its earlier versions
  // gave: the file's name, a dot and six random letters and digits, among
  // them both capital and small letters).
  static void RemoveLeftovers(const std::string& hostPath);

  // A new empty file beside the host path's file under a name of its own
  // (the leftover form above), made exclusively, never through a link,
  // readable and writable by this user alone: for a copy that must stay
  // findable by that name while the file itself is rewritten in place.
  struct SideFile {
    File file;
    std::string suffix;  // the six letters and digits after ".lkp-"
  };
  static std::optional<SideFile> NewSideFile(const std::string& hostPath);

  // The host path of the host path's side file with that suffix; nothing
  // when the suffix is not one this program gives (so a name read from a
  // shared file can only ever lead beside that file).
  static std::optional<std::string> SideFilePath(const std::string& hostPath,
                                                 std::string_view suffix);

  // TakeAccessOf for any new file of this user's.
  static bool GiveAccessOf(File& file, const struct stat& old);
  static bool GiveAccessOf(File& file, const File& old);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ~ReplacementFile();  // a file never put in place is discarded

  File& file() { return *file_; }

  // Gives the new file the old file's permission bits and group, and its
  // owner where this user may. Where the owner or the group cannot be kept,
  // the new file is made no more readable than the old one was to anybody
  // but this user. True when everyone who could read and write the old file
  // still can (so the board keeps its own file); false when the old owner or
  // group would lose access, and the new file should not be put in place.
  bool TakeAccessOf(const struct stat& old);
  bool TakeAccessOf(const File& old);

  // Flushes the new file to disk and puts it in the old file's place (or
  // makes it when there was none). False when that failed; the old file is
  // then as it was.
  bool Commit();

 private:
  ReplacementFile(int directory, std::string name, int fd, std::string temporaryName);

  int directory_ = -1;         // the directory, open
  std::string name_;           // the file's name in it
  std::optional<File> file_;   // the new file
  std::string temporaryName_;  // its own name; empty while it has none
  bool done_ = false;
};

}  // namespace platform
