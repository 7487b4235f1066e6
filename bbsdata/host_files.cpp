/*
 * Joins host paths and reads files whole, within a size limit.
 */
#include "bbsdata/host_files.h"

#include <algorithm>

#include "platform/dos_path.h"

namespace bbsdata {

std::string Below(std::string_view dir, std::string_view name) {
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return std::string(name);
  return WithSeparator(dir) + std::string(name);
}

std::string WithSeparator(std::string_view dir) {
  std::string path(dir);
  // An empty directory stays empty: a separator would turn a relative path into one from the root.
  if (!path.empty() && !platform::EndsWithSeparator(path)) path += '/';
  return path;
}

std::optional<std::string> ReadWhole(const platform::File& file, std::size_t limit) {
  const auto size = file.Size();
  if (!size) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size, limit)), '\0');
  const std::ptrdiff_t got = file.ReadAt(0, bytes);
  if (got < 0) return std::nullopt;
  // Fewer bytes can arrive than the size promised, if the file shrank meanwhile.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace bbsdata
