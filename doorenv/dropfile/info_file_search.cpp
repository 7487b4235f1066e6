/*
 * Finds the door information file by walking a fixed list of directories and taking the newest
 * candidate in the first one that has any. Age is compared within a directory, not between
 * directories. File types, stamps and opening go through the FileSystem passed in, while the
 * environment is read directly.
 */
#include "doorenv/dropfile/info_file_search.h"

#include "platform/dos_path.h"
#include "platform/environment.h"

namespace doorenv {

std::optional<std::string> JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !platform::EndsWithSeparator(path)) path += '\\';
  path += name;
  // A 70-character directory, the backslash and "DOOR.SYS" make 79 and pass; 71 make 80 and do
  // not.
  if (path.size() > kLongestInfoPath) return std::nullopt;
  return path;
}

bool IsReadableFile(std::string_view path, const platform::FileSystem& files) {
  if (path.size() == 1 && platform::IsSeparator(path[0])) return false;
  if (path.size() == 3 && path[1] == ':' && platform::IsSeparator(path[2])) return false;
  // The type is checked before the open, because opening a pipe may block.
  if (files.TypeOf(path) != platform::FileType::kRegular) return false;
  return files.OpenForReading(path, platform::Share::kDenyNone) != nullptr;
}

std::optional<FoundInfoFile> FindNewestInDir(std::span<const std::string> names,
                                             std::string_view directory,
                                             const platform::FileSystem& files) {
  std::optional<FoundInfoFile> best;
  platform::DosStamp bestStamp;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == 1 && best) continue;  // DORINFO1.DEF only stands in for the node's own
    auto path = JoinPath(directory, names[i]);
    if (!path || files.TypeOf(*path) != platform::FileType::kRegular) continue;
    auto stamp = files.StampOf(*path);
    // `<=` lets the earlier name keep a tie.
    if (!stamp || (best && *stamp <= bestStamp)) continue;
    // Checked before `best` changes, so a newer file that can't be opened does not push out an
    // older one that can.
    if (!IsReadableFile(*path, files)) continue;
    best = FoundInfoFile{i, *path, std::string(directory)};
    bestStamp = *stamp;
  }
  return best;
}

std::vector<SearchDirectory> InfoSearchDirectories(std::string_view bbsDir) {
  std::vector<SearchDirectory> order;
  if (!bbsDir.empty()) order.push_back({std::string(bbsDir), "BBSDir"});
  order.push_back({".\\", "the current directory"});
  for (const char* variable : {"RA", "QUICK", "PCB", "BBS"}) {
    if (auto value = platform::GetEnv(variable)) order.push_back({*value, variable});
  }
  return order;
}

std::optional<FoundInfoFile> FindInfoFile(std::span<const std::string> names,
                                          std::string_view bbsDir,
                                          const platform::FileSystem& files) {
  for (const SearchDirectory& where : InfoSearchDirectories(bbsDir)) {
    if (auto found = FindNewestInDir(names, where.directory, files)) return found;
  }
  return std::nullopt;
}

}  // namespace doorenv
