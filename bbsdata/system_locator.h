#pragma once
// The host BBS's system locator files: SYSDAT2.DAT in the BBS directory
// names the main directory, whose SYSDAT1.DAT holds the node count.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace bbsdata {

constexpr std::size_t kMainDirBytes = 81;
constexpr std::size_t kSystemRecordBytes = 256;
constexpr std::size_t kNodeCountOffset = 95;

struct SystemLocator {
  std::string BBSPath;  // the BBS directory with its final separator
  std::array<char, kMainDirBytes> MainDirBytes{};
  std::array<std::uint8_t, kSystemRecordBytes> SystemRecord{};
  std::int16_t NodeCount = 0;

  // The main directory: the text of SYSDAT2.DAT up to its first NUL (all 81
  // bytes when it holds none).
  std::string_view MainDir() const;
};

// Reads both files into the locator, keeping what came when one is missing
// or short; true when both were read in full. A file whose read fails counts
// as missing.
bool ReadSystemLocator(SystemLocator& locator, std::string_view bbsDir,
                       const platform::FileSystem& files = platform::RealFileSystem());

}  // namespace bbsdata
