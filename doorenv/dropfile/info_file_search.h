#pragma once
// Finding the door information file.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace doorenv {

// The longest path a drop file is looked for at.
constexpr std::size_t kLongestInfoPath = 79;

// The name alone when the directory is empty; otherwise the directory, a
// backslash unless it already ends with a separator, and the name. Nothing
// when the result would be longer than kLongestInfoPath characters (such a
// directory is passed over).
std::optional<std::string> JoinPath(std::string_view directory, std::string_view name);

// True when the path names an existing ordinary file that opens for reading.
// A drive root ("C:\") or a lone separator never is; nor is a directory,
// a device or a pipe (opening a pipe could wait for ever).
bool IsReadableFile(std::string_view path,
                    const platform::FileSystem& files = platform::RealFileSystem());

struct FoundInfoFile {
  std::size_t index;  // into the names searched
  std::string path;
  std::string directory;
};

// Within one directory: the newest of the names by DOS stamp, earlier names
// winning ties; name 1 (DORINFO1.DEF) only when name 0 is absent.
std::optional<FoundInfoFile> FindNewestInDir(
    std::span<const std::string> names, std::string_view directory,
    const platform::FileSystem& files = platform::RealFileSystem());

// One directory the search looks in, with where it came from.
struct SearchDirectory {
  std::string directory;  // as written: BBSDir, ".\" or the variable's value
  std::string origin;     // "BBSDir", "the current directory", "RA", ...
};

// The directories the search tries, in order: BBSDir (when not empty), the
// current directory, then the RA, QUICK, PCB and BBS directories that are
// set.
std::vector<SearchDirectory> InfoSearchDirectories(std::string_view bbsDir);

// Searches the directories in turn and takes the first one holding any of
// the names; the directory is given as written there.
std::optional<FoundInfoFile> FindInfoFile(
    std::span<const std::string> names, std::string_view bbsDir,
    const platform::FileSystem& files = platform::RealFileSystem());

}  // namespace doorenv
