/*
 * Keeps files in a map under one normalized spelling of their path. Adding and finding both go
 * through Key, so different spellings meet at the same entry. Opening hands out a thin view that
 * passes reads on to the held file, injected failures included.
 */
#include "platform/memory_file_system.h"

#include "platform/text_case.h"

namespace platform {
namespace {

// The one spelling of a path the files are held under.
std::string Key(std::string_view dosPath) {
  std::string key;
  // Slashes are unified and runs folded first, so that the prefix loop below has one form to
  // strip: "./a//b" becomes ".\A\B", then "A\B".
  for (char c : UpperCase(dosPath)) {
    if (c == '/') c = '\\';
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key.push_back(c);
  }
  while (key.starts_with(".\\")) key.erase(0, 2);
  return key;
}

// What an open of a held file gives: the file itself, read where it lies.
class OpenedMemoryFile final : public ByteSource {
 public:
  explicit OpenedMemoryFile(const MemoryFile& file) : file_(file) {}
  std::optional<std::uint64_t> Size() const override { return file_.Size(); }
  std::ptrdiff_t ReadAt(std::uint64_t offset, std::span<char> buffer) const override {
    return file_.ReadAt(offset, buffer);
  }

 private:
  // Not a copy: failures injected after the open show in later reads too.
  const MemoryFile& file_;
};

}  // namespace

MemoryFile& MemoryFileSystem::Add(std::string_view dosPath, std::string_view bytes,
                                  DosStamp stamp) {
  return Add(dosPath, MemoryFile(bytes), stamp);
}

MemoryFile& MemoryFileSystem::Add(std::string_view dosPath, MemoryFile file, DosStamp stamp) {
  // Map entries stay where they are, so the reference returned outlives later additions; replacing
  // a file assigns into the same entry, and earlier references then see the new one.
  Entry& entry = entries_[Key(dosPath)];
  entry = Entry{std::move(file), stamp};
  return entry.file;
}

const MemoryFileSystem::Entry* MemoryFileSystem::Find(std::string_view dosPath) const {
  const auto it = entries_.find(Key(dosPath));
  return it == entries_.end() ? nullptr : &it->second;
}

FileType MemoryFileSystem::TypeOf(std::string_view dosPath) const {
  return Find(dosPath) ? FileType::kRegular : FileType::kNone;
}

std::optional<DosStamp> MemoryFileSystem::StampOf(std::string_view dosPath) const {
  const Entry* entry = Find(dosPath);
  if (!entry) return std::nullopt;
  return entry->stamp;
}

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(std::string_view dosPath,
                                                             Share /*share*/) const {
  const Entry* entry = Find(dosPath);
  if (!entry || entry->file.OpenFails()) return nullptr;
  return std::make_unique<OpenedMemoryFile>(entry->file);
}

}  // namespace platform
