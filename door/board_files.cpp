#include "door/board_files.h"

#include "door/host_setting.h"
#include "door/host_source.h"

namespace door {

std::variant<BoardFiles, BoardFilesError> LoadBoardFiles() {
  BoardFiles files;
  // With LKHOST.CFG the host's own records stand in for the DOS board
  // files, and none of those is needed.
  const HostSettingRead host = LoadHostSetting();
  if (const auto* refusal = std::get_if<HostSettingError>(&host)) {
    return BoardFilesError{refusal->message};
  }
  if (const auto* setting = std::get_if<HostSetting>(&host)) {
    std::string error;
    files.hostSource = OpenHostSource(*setting, error);
    if (!files.hostSource) return BoardFilesError{error + "\n"};
    return files;
  }
  files.nodeDirs = LoadNodeDirTable();
  if (!files.nodeDirs) {
    return BoardFilesError{"You must have a LKNODES.CFG in your current directory!\n"};
  }
  files.activities = LoadActivityTable();
  if (!files.activities) {
    return BoardFilesError{"You must have a LKACTION.CFG in your current directory!\n"};
  }
  return files;
}

}  // namespace door
