/*
 * Replaces a file by writing the new contents to a second file in the same directory and renaming
 * it over the old one. Beside opens the directory and makes the new file, the caller writes
 * through file() and may copy the old access, and Commit syncs, links if needed and renames. The
 * open directory descriptor is the base for those steps, so they stay in one directory. An empty
 * temporaryName_ means the new file has no name yet, and done_ tells the destructor there is
 * nothing left to remove. Side files share the mark and suffix form, so RemoveLeftovers matches
 * them too.
 */
#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kOwnMark = ".lkp-";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Both bounds of the distribution are inclusive, hence size() - 1. The result may repeat a name
// already taken, so callers create or link exclusively and draw again on EEXIST.
std::string RandomSuffix() {
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixLetters.size() - 1);
  std::string suffix(kSuffixLength, ' ');
  for (char& c : suffix) c = kSuffixLetters[pick(random)];
  return suffix;
}

bool IsSuffix(std::string_view text) {
  return text.size() == kSuffixLength &&
         text.find_first_not_of(kSuffixLetters) == std::string_view::npos;
}

// The names replacements of `name` are written under: "<name>.lkp-" and six
// letters and digits. The names earlier versions gave (mkstemp's
// "<name>.XXXXXX") are not taken: they cannot be told for sure from a
// sysop's own "<name>.Backup" or "<name>.Old123", and a file of the board's
// must never be removed on a guess.
bool IsLeftoverOf(std::string_view entry, std::string_view name) {
  if (entry.size() <= name.size() || entry.substr(0, name.size()) != name) return false;
  const std::string_view rest = entry.substr(name.size());
  // For name "DOOR.SYS" the entry "DOOR.SYS.lkp-Xy12Ab" leaves ".lkp-Xy12Ab": the mark, then six
  // letters. The mark is compared first because the second substr would throw on a rest shorter
  // than the mark.
  return rest.substr(0, kOwnMark.size()) == kOwnMark && IsSuffix(rest.substr(kOwnMark.size()));
}

struct Place {
  std::string directory;
  std::string name;
};

// "DOOR.SYS" gives "." and "DOOR.SYS", "/DOOR.SYS" gives "/" and "DOOR.SYS". A path ending in a
// slash has an empty name and gives nothing.
std::optional<Place> PlaceOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.find_last_of('/');
  Place place;
  if (slash == std::string::npos) {
    place = {".", hostPath};
  } else {
    place = {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
  }
  if (place.name.empty() || place.name == "." || place.name == "..") return std::nullopt;
  return place;
}

int OpenDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory this user may write but not list is still a place to write.
  if (fd < 0 && errno == EACCES) fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Whether the user is a member of the group. A user the password database
// does not know is taken as a member: a file's group is its maker's.
bool IsInGroup(uid_t uid, gid_t gid) {
  // sysconf returns -1 when it has no figure to give, so a starting size is assumed and doubled
  // for as long as the lookup answers ERANGE.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* user = nullptr;
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &user) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (user == nullptr) return true;
  // The primary group stands in the user's own entry and need not list him among its members, so
  // it is compared before the member list is read.
  if (user->pw_gid == gid) return true;
  const std::string name = user->pw_name;
  group groupEntry{};
  group* found = nullptr;
  std::vector<char> groupBuffer(16384);
  while (::getgrgid_r(gid, &groupEntry, groupBuffer.data(), groupBuffer.size(), &found) == ERANGE) {
    groupBuffer.resize(groupBuffer.size() * 2);
  }
  if (found == nullptr) return false;
  for (char** member = found->gr_mem; *member != nullptr; ++member) {
    if (name == *member) return true;
  }
  return false;
}

// Whether permission bits `have` (one of owner, group, others) give all the
// reading and writing `need` gives.
bool Covers(mode_t have, mode_t need) {
  // The execute bit is left out. Have 4 and need 6 leaves 2, so writing is missing; have 6 and
  // need 5 leaves 0 and is covered.
  return (need & 06 & ~have) == 0;
}

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Beside(const std::string& hostPath,
                                                       Unnamed unnamed) {
  const auto place = PlaceOf(hostPath);
  if (!place) return std::nullopt;
  // Runs before the new file exists, so it cannot take that file for a leftover.
  RemoveLeftovers(hostPath);
  const int directory = OpenDirectory(place->directory);
  if (directory < 0) return std::nullopt;
  int fd = -1;
  if (unnamed == Unnamed::kAllowed) {
    // O_EXCL must stay out here: with O_TMPFILE it would forbid the linkat by which Commit later
    // names the file.
    fd = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // From here the object owns both descriptors, so the directory is closed on the failing paths
    // only.
    if (fd >= 0) return ReplacementFile(directory, place->name, fd, "");
    // A file system without unnamed files says so in one of these ways.
    const bool refused =
        errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT;
    if (!refused) {
      ::close(directory);
      return std::nullopt;
    }
  }
  for (int tries = 0; tries < 100; ++tries) {
    std::string temporary = place->name + std::string(kOwnMark) + RandomSuffix();
    // O_EXCL makes the call fail on a name that exists, even as a dangling link, so nothing
    // already there is opened or emptied.
    fd = ::openat(directory, temporary.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd >= 0) return ReplacementFile(directory, place->name, fd, std::move(temporary));
    if (errno != EEXIST) break;
  }
  ::close(directory);
  return std::nullopt;
}

// The side file does not remove itself: closing it leaves the name in place. A later Beside or
// RemoveLeftovers for the same path can delete it as a leftover.
std::optional<ReplacementFile::SideFile> ReplacementFile::NewSideFile(const std::string& hostPath) {
  const auto place = PlaceOf(hostPath);
  if (!place) return std::nullopt;
  const int directory = OpenDirectory(place->directory);
  if (directory < 0) return std::nullopt;
  std::optional<SideFile> made;
  for (int tries = 0; tries < 100 && !made; ++tries) {
    std::string suffix = RandomSuffix();
    const std::string name = place->name + std::string(kOwnMark) + suffix;
    const int fd =
        ::openat(directory, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      made = SideFile{File(fd), std::move(suffix)};
    } else if (errno != EEXIST) {
      break;
    }
  }
  ::close(directory);
  return made;
}

std::optional<std::string> ReplacementFile::SideFilePath(const std::string& hostPath,
                                                         std::string_view suffix) {
  // "../../" has six characters too, but dots and slashes are not among the suffix letters, so it
  // is refused.
  if (!IsSuffix(suffix) || !PlaceOf(hostPath)) return std::nullopt;
  return hostPath + std::string(kOwnMark) + std::string(suffix);
}

void ReplacementFile::RemoveLeftovers(const std::string& hostPath) {
  const auto place = PlaceOf(hostPath);
  if (!place) return;
  DIR* dir = ::opendir(place->directory.c_str());
  if (dir == nullptr) return;
  const uid_t me = ::geteuid();
  // Names are gathered before any is removed, because whether readdir notices changes made during
  // the scan is unspecified.
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsLeftoverOf(entry->d_name, place->name)) leftovers.emplace_back(entry->d_name);
  }
  for (const std::string& name : leftovers) {
    struct stat st;
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The link itself was examined, not its target. Links, directories, other users' files and
    // files with a second hard link are left alone.
    if (!S_ISREG(st.st_mode) || st.st_uid != me || st.st_nlink != 1) continue;
    ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

// Takes over both descriptors. The lock belongs to the open file, not to a name, so it holds
// through the link and the rename until file_ is closed.
ReplacementFile::ReplacementFile(int directory, std::string name, int fd, std::string temporaryName)
    : directory_(directory),
      name_(std::move(name)),
      file_(File(fd)),
      temporaryName_(std::move(temporaryName)) {
  // Nobody else can have it yet, so this never has to wait.
  file_->LockExclusively();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : directory_(other.directory_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      temporaryName_(std::move(other.temporaryName_)),
      done_(other.done_) {
  // The moved-from object must neither close the directory nor unlink the name, and done_ makes
  // its Commit return false before it touches file_.
  other.directory_ = -1;
  other.temporaryName_.clear();
  other.done_ = true;
}

ReplacementFile::~ReplacementFile() {
  // Unlinking goes through directory_, so it comes before the close. An unnamed file needs no
  // unlinking; it vanishes when its last descriptor closes.
  if (!done_ && !temporaryName_.empty()) ::unlinkat(directory_, temporaryName_.c_str(), 0);
  if (directory_ >= 0) ::close(directory_);
}

bool ReplacementFile::TakeAccessOf(const struct stat& old) {
  return GiveAccessOf(*file_, old);
}

// Owner and group are settled before fchmod, so a file made with mode 0600 is not opened to a
// group before it is known which group that is. A false result can come after these changes were
// made.
bool ReplacementFile::GiveAccessOf(File& file, const struct stat& old) {
  const int fd = file.Descriptor();
  const bool ownerKept = old.st_uid == ::geteuid() || ::fchown(fd, old.st_uid, old.st_gid) == 0;
  struct stat now;
  // The group is read back because it may come from the fchown above or, in a setgid directory,
  // from the directory.
  if (::fstat(fd, &now) != 0) return false;
  const bool groupKept =
      now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  mode_t mode = old.st_mode & 0777;
  // With old mode 0664, others have 4, so the group keeps 6 & 4 = 4 and the mode becomes 0644;
  // 0660 becomes 0600.
  if (!groupKept) {
    // The group is now one of this user's: its members get no more than
    // everybody got.
    mode = (mode & ~mode_t{070}) | (mode & ((mode & 07) << 3));
  }
  if (::fchmod(fd, mode) != 0) return false;
  const mode_t owner = (old.st_mode >> 6) & 7;
  const mode_t group = (old.st_mode >> 3) & 7;
  const mode_t newGroup = (mode >> 3) & 7;
  const mode_t others = mode & 7;
  // An old owner who lost ownership must get his access as one of the others or through the group.
  // With 0664 the others' 4 does not cover his 6 but the group's 6 does, so membership decides.
  const bool ownerServed =
      ownerKept || Covers(others, owner) ||
      (groupKept && Covers(newGroup, owner) && IsInGroup(old.st_uid, old.st_gid));
  const bool groupServed = groupKept || Covers(others, group);
  return ownerServed && groupServed;
}

bool ReplacementFile::TakeAccessOf(const File& old) {
  return GiveAccessOf(*file_, old);
}

bool ReplacementFile::GiveAccessOf(File& file, const File& old) {
  struct stat st;
  return ::fstat(old.Descriptor(), &st) == 0 && GiveAccessOf(file, st);
}

bool ReplacementFile::Commit() {
  if (done_) return false;
  const int fd = file_->Descriptor();
  // The contents reach the disk before any rename, so a crash cannot leave the old name on a
  // half-written file.
  if (::fsync(fd) != 0) return false;
  // linkat cannot replace an existing name, so an unnamed file first gets a temporary one and is
  // then renamed. A named file skips this, as does a second Commit after a failed rename.
  while (temporaryName_.empty()) {
    std::string temporary = name_ + std::string(kOwnMark) + RandomSuffix();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int linked = ::linkat(AT_FDCWD, self.c_str(), directory_, temporary.c_str(), AT_SYMLINK_FOLLOW);
    // ENOENT is what a missing /proc gives; linking by the descriptor itself does without it but
    // may need a privilege.
    if (linked != 0 && errno == ENOENT) {
      linked = ::linkat(fd, "", directory_, temporary.c_str(), AT_EMPTY_PATH);
    }
    if (linked == 0) {
      temporaryName_ = std::move(temporary);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (::renameat(directory_, temporaryName_.c_str(), directory_, name_.c_str()) != 0) {
    return false;  // the destructor removes the temporary name
  }
  done_ = true;
  temporaryName_.clear();
  ::fsync(directory_);  // makes the rename itself durable
  return true;
}

}  // namespace platform
