/*
 * Forwards each FileSystem call to the platform's own file functions, through one shared object
 * without state.
 */
#include "platform/file_system.h"

namespace platform {
namespace {

class RealFiles final : public FileSystem {
 public:
  // The qualifier is needed: a plain TypeOf would find this method and call itself without end.
  FileType TypeOf(std::string_view dosPath) const override { return platform::TypeOf(dosPath); }

  std::optional<DosStamp> StampOf(std::string_view dosPath) const override {
    return FileStamp(dosPath);
  }

  std::unique_ptr<ByteSource> OpenForReading(std::string_view dosPath, Share share) const override {
    auto file = File::Open(dosPath, Access::kRead, share);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(*file));
  }
};

}  // namespace

const FileSystem& RealFileSystem() {
  static const RealFiles files;  // holds nothing: one is as good as another
  return files;
}

}  // namespace platform
