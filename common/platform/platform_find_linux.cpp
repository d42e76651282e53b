// The host layer's reading of a directory, the directories a tree walk holds
// open (each by its descriptor), and local time on Linux (the DOS directory
// search and the walk's chain on top of them are in common/).
//
// A reading goes through a directory's own descriptor and fetches an entry's
// status (statx, relative to that descriptor, never following a symbolic
// link) only when asked: entries that the search form or the include set
// turn away cost no status call wherever the directory tells the kind of an
// entry by itself.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "directory_entry.h"
#include "platform/platform.h"
#include "platform/platform_internal_linux.h"
#include "search_form.h"

using PackedDateMemo = DirectoryListing::PackedDate;

namespace {

// The fields of a status that an entry shows: the kind and permissions,
// sizes and the three dates.
constexpr unsigned kStatusFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME;

// Fills everything of `entry` but its name from one status call on `name`
// inside the directory `fd`. False with errno when the entry has gone
// meanwhile or cannot be examined.
bool fillStatus(int fd, const char* name, FindEntry& entry, PackedDateMemo (&memo)[3]) {
  // statx gives the birth time; where the kernel or a sandbox refuses it,
  // fstatat gives the rest and creation falls back to the last write.
  static bool statxRefused = false;
  struct statx status;
  if (statxRefused || statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatusFields, &status) != 0) {
    if (!statxRefused && errno != ENOSYS && errno != EPERM) return false;
    statxRefused = true;
    struct stat plain;
    if (fstatat(fd, name, &plain, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return false;
    status = {};
    status.stx_mode = static_cast<uint16_t>(plain.st_mode);
    status.stx_size = plain.st_size;
    status.stx_blocks = plain.st_blocks;
    status.stx_atime.tv_sec = plain.st_atime;
    status.stx_mtime.tv_sec = plain.st_mtime;
  }
  const time_t written = status.stx_mtime.tv_sec;
  const time_t created = (status.stx_mask & STATX_BTIME) ? status.stx_btime.tv_sec : written;
  const time_t accessed = status.stx_atime.tv_sec;
  packEntryDates(entry, written, created, accessed, memo);
  entry.size = status.stx_size;
  entry.allocSize = status.stx_blocks * 512;
  entry.attributes = attributesOf(status.stx_mode, (status.stx_mode & S_IWUSR) != 0, name);
  return true;
}

// A directory entry's hidden, system and directory bits from its name and the
// kind the directory reports, so that an entry the include set refuses needs
// no status call. False when the directory does not say.
bool kindFromDirectory(const dirent& found, uint16_t& attributes) {
  mode_t type;
  switch (found.d_type) {
    case DT_REG: type = S_IFREG; break;
    case DT_DIR: type = S_IFDIR; break;
    case DT_LNK: type = S_IFLNK; break;
    case DT_FIFO: type = S_IFIFO; break;
    case DT_SOCK: type = S_IFSOCK; break;
    case DT_CHR: type = S_IFCHR; break;
    case DT_BLK: type = S_IFBLK; break;
    default: return false;
  }
  attributes = attributesOf(type, true, found.d_name);
  return true;
}

// The error code for a directory that could not be opened by path: a missing
// one, or a file where a directory belongs, is a path not found.
uint16_t directoryOpenError(int error) {
  return error == ENOENT || error == ENOTDIR ? uint16_t{kErrorPathNotFound} : errorCodeFromErrno(error);
}

}  // namespace

bool localTime(time_t when, struct tm& local) { return localtime_r(&when, &local) != nullptr; }

// ---------------------------------------------------------------- one directory's reading

void DirectoryListing::close() {
  if (directory_ != nullptr) closedir(static_cast<DIR*>(directory_));
  directory_ = nullptr;
}

int DirectoryListing::open(DirectoryHandle directory, const char* form, uint16_t include) {
  close();
  // A reading of its own: the descriptor of the chain keeps no position.
  const int fd = openat(directory.native, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return setErrorFromErrno();
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    setErrorFromErrno();
    ::close(fd);
    return -1;
  }
  directory_ = stream;
  startReading(form, include);
  return 0;
}

int DirectoryListing::next(FindEntry& entry) {
  DIR* stream = static_cast<DIR*>(directory_);
  examined_ = false;
  if (stream == nullptr) return 0;
  if (nextDotEntry(entry)) return 1;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(stream);
    if (found == nullptr) {
      if (errno != 0) return setErrorFromErrno();
      close();
      return 0;
    }
    if (!formTakes(found->d_name)) continue;
    uint16_t kind;
    if (kindFromDirectory(*found, kind)) {
      if (!searchIncludes(include_, kind)) continue;
      setEntryName(entry, found->d_name);
      entry.attributes = kind;
      return 1;
    }
    // The directory does not tell the kind: the status must.
    if (!fillStatus(dirfd(stream), found->d_name, entry, lastDates_)) {
      if (errno == ENOENT) continue;
      return setErrorFromErrno();
    }
    if (!searchIncludes(include_, entry.attributes)) continue;
    setEntryName(entry, found->d_name);
    examined_ = true;
    return 1;
  }
}

int DirectoryListing::examine(FindEntry& entry) {
  if (examined_) return 0;
  DIR* stream = static_cast<DIR*>(directory_);
  if (stream == nullptr) {
    setCurrentError(kErrorFileNotFound);
    return -1;
  }
  if (!fillStatus(dirfd(stream), entry.name, entry, lastDates_)) {
    setCurrentError(errno == ENOENT ? uint16_t{kErrorFileNotFound} : errorCodeFromErrno(errno));
    return -1;
  }
  examined_ = true;
  return 0;
}

// ---------------------------------------------------------------- open directories

bool openDirectory(const char* path, DirectoryHandle& opened) {
  std::string host;
  if (!hostPath(path, host)) return false;
  const int fd = open(host.empty() ? "." : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    setCurrentError(directoryOpenError(errno));
    return false;
  }
  opened.native = fd;
  return true;
}

bool openSubdirectory(DirectoryHandle directory, const char* name, DirectoryHandle& opened) {
  const int fd = openat(directory.native, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A name that became a link is no longer the directory that was found.
    setCurrentError(errorCodeFromErrno(errno == ELOOP ? ENOTDIR : errno));
    return false;
  }
  opened.native = fd;
  return true;
}

bool openParentDirectory(DirectoryHandle directory, DirectoryHandle& opened) {
  const int fd = openat(directory.native, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return false;
  }
  opened.native = fd;
  return true;
}

bool identifyDirectory(DirectoryHandle directory, DirectoryIdentity& identity) {
  struct stat status;
  if (fstat(directory.native, &status) != 0) return false;
  identity.volume = status.st_dev;
  identity.node = status.st_ino;
  return true;
}

void closeDirectory(DirectoryHandle directory) {
  if (directory.native >= 0) close(directory.native);
}

// ---------------------------------------------------------------- attributes

uint16_t attributesOf(mode_t type, bool ownerMayWrite, const char* name) {
  uint16_t attributes = 0;
  if (S_ISDIR(type)) {
    attributes |= kAttrDirectory;
  } else {
    attributes |= kAttrArchive;
    if (!S_ISREG(type) && !S_ISLNK(type)) attributes |= kAttrSystem;
  }
  if (!ownerMayWrite) attributes |= kAttrReadOnly;
  if (name[0] == '.' && !isDotOrDotDot(name)) attributes |= kAttrHidden;
  return attributes;
}
