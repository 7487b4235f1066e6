#pragma once
// A new file that appears whole under a name no other file has: for handing
// a file to another program that picks up every file of a pattern as soon
// as it appears, and must neither read one half written nor lose one that
// was there before.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a hidden file in the DOS-style directory, flushes it
// to disk, then links it under the first name of nameFor(0) ...
// nameFor(count - 1) that no file has yet (an existing file is never
// replaced), and removes the hidden name. The new file has the access
// NewFileModeIn gives for the directory. Returns the name used;
// nothing when the file could not be written or every name was taken.
std::optional<std::string> PublishNewFile(std::string_view dosDir, std::string_view bytes,
                                          const std::function<std::string(int)>& nameFor,
                                          int count);

}  // namespace platform
