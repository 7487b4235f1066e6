// The system locator files. Input: a byte giving how much of what follows is
// SYSDAT2.DAT (bits 0-6; bit 7 puts the scratch directory's path and a '/'
// in front, so the main directory can be named absolutely, bits of the
// length byte otherwise), then SYSDAT2.DAT's bytes, then SYSDAT1.DAT's. Both
// are written in the scratch directory, which is also the BBS directory
// (and DOSDRIVE_C, so "C:\" names it too). Main directories that could name
// something outside the scratch directory are not tried.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bbsdata/system_locator.h"
#include "fuzz_support.h"
#include "platform/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  static const bool once = [&] { return ::setenv("DOSDRIVE_C", dir.c_str(), 1) == 0; }();
  (void)once;
  if (size < 1) return -1;
  fuzz::ClearScratch();
  std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  const std::size_t length = std::min<std::size_t>(data[0] & 0x7F, rest.size());
  std::string sysdat2 = (data[0] & 0x80) ? dir + "/" : "";
  sysdat2 += rest.substr(0, length);
  const std::string_view sysdat1 = rest.substr(length);

  std::string_view mainDir(sysdat2.data(), std::min<std::size_t>(sysdat2.size(), 81));
  mainDir = mainDir.substr(0, mainDir.find('\0'));
  fuzz::WriteFile("SYSDAT2.DAT", sysdat2);
  fuzz::WriteFile("SYSDAT1.DAT", sysdat1);
  const std::string systemPath = platform::HostPath(std::string(mainDir) + "SYSDAT1.DAT");
  if (systemPath.find("..") != std::string::npos ||
      (systemPath.starts_with('/') && !systemPath.starts_with(dir + "/"))) {
    return -1;
  }
  struct stat st;
  const bool systemFound = ::stat(systemPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);

  const bool endSeparator = !sysdat1.empty() && (sysdat1[0] & 1);
  const std::string bbsDir = endSeparator ? dir + "/" : dir;
  bbsdata::SystemLocator locator;
  const bool full = bbsdata::ReadSystemLocator(locator, bbsDir);

  fuzz::Check(locator.BBSPath == (endSeparator ? bbsDir : bbsDir + "\\"),
              "BBSPath is not the directory with one final separator");
  const std::size_t got2 = std::min<std::size_t>(sysdat2.size(), bbsdata::kMainDirBytes);
  fuzz::Check(std::memcmp(locator.MainDirBytes.data(), sysdat2.data(), got2) == 0,
              "main directory bytes differ from SYSDAT2.DAT");
  for (std::size_t i = got2; i < bbsdata::kMainDirBytes; ++i) {
    fuzz::Check(locator.MainDirBytes[i] == 0, "main directory bytes past the file were set");
  }
  fuzz::Check(locator.MainDir() == mainDir, "main directory is not the text up to its NUL");

  const bool read1 = got2 == bbsdata::kMainDirBytes && systemFound;
  const std::size_t got1 = read1 ? std::min<std::size_t>(sysdat1.size(), 256) : 0;
  fuzz::Check(std::memcmp(locator.SystemRecord.data(), sysdat1.data(), got1) == 0,
              "system record differs from SYSDAT1.DAT");
  for (std::size_t i = got1; i < bbsdata::kSystemRecordBytes; ++i) {
    fuzz::Check(locator.SystemRecord[i] == 0, "system record bytes past the file were set");
  }
  const auto byteAt = [&](std::size_t i) -> int {
    return i < got1 ? static_cast<unsigned char>(sysdat1[i]) : 0;
  };
  const auto count = static_cast<std::int16_t>(byteAt(95) | byteAt(96) << 8);
  fuzz::Check(locator.NodeCount == count, "NodeCount is not bytes 95 and 96 of SYSDAT1.DAT");
  fuzz::Check(full == (read1 && sysdat1.size() >= 256), "the result does not say both were full");
  return 0;
}
