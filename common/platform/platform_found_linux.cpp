// Acting on entries where a directory search found them, never through a
// symbolic link below the directory the user named.
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/platform_internal_linux.h"

namespace {

// Writes zeros over the bytes [from, to) of the file.
bool writeZeros(int fd, off_t from, off_t to) {
  static const char zeros[65536] = {};
  off_t done = from;
  while (done < to) {
    size_t chunk = static_cast<size_t>(std::min<off_t>(to - done, sizeof zeros));
    ssize_t written = pwrite(fd, zeros, chunk, done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

// Writes zeros over every byte of data the file holds, `length` bytes long.
// A hole holds no data and is left a hole: filling it would take room the
// disk may not have (a sparse file can be far larger than its disk). Where
// the file system cannot tell holes from data, the whole length is written.
bool zeroData(int fd, off_t length) {
  off_t position = 0;
  while (position < length) {
    const off_t data = lseek(fd, position, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return true;  // nothing but a hole up to the end
      return (errno == EINVAL || errno == EOPNOTSUPP) && position == 0 && writeZeros(fd, 0, length);
    }
    if (data >= length) return true;
    off_t hole = lseek(fd, data, SEEK_HOLE);
    if (hole < 0) return false;
    hole = std::min(hole, length);
    if (!writeZeros(fd, data, hole)) return false;
    position = hole;
  }
  return true;
}

}  // namespace

int deleteFoundEntry(DirectoryHandle directory, const char* name, bool isDirectory) {
  if (unlinkat(directory.native, name, isDirectory ? AT_REMOVEDIR : 0) != 0) {
    // An entry that is no longer of the kind found is not ours to remove.
    int failure = errno;
    if (failure == EISDIR) failure = EACCES;
    // A directory that still holds entries may also fail with EEXIST.
    if (isDirectory && failure == EEXIST) failure = ENOTEMPTY;
    setCurrentError(errorCodeFromErrno(failure));
    return -1;
  }
  return 0;
}

// The directory must be writable and searchable for the program, and, in a
// directory with the sticky bit, the program must own the entry or the
// directory (or be the superuser).
int checkFoundEntryDeletable(DirectoryHandle directory, const char* name) {
  if (faccessat(directory.native, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  struct stat folder;
  struct stat entry;
  if (fstat(directory.native, &folder) != 0 || fstatat(directory.native, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  const uid_t user = geteuid();
  if ((folder.st_mode & S_ISVTX) && user != 0 && user != folder.st_uid && user != entry.st_uid) {
    setCurrentError(kErrorAccessDenied);
    return -1;
  }
  return 0;
}

int setFoundAttributes(DirectoryHandle directory, const char* name, uint16_t attributes) {
  struct stat status;
  if (fstatat(directory.native, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  // A symbolic link has no mode of its own to change; its target is not ours.
  if (S_ISLNK(status.st_mode)) return 0;
  const mode_t mode = modeWithAttributes(status.st_mode, attributes);
  // Not following a link here either: a name swapped for one meanwhile fails.
  if (mode != (status.st_mode & 07777) &&
      fchmodat(directory.native, name, mode, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno == EOPNOTSUPP ? EACCES : errno));
    return -1;
  }
  return 0;
}

int zeroFoundFile(DirectoryHandle directory, const char* name) {
  // Only a regular file is opened: a device or FIFO must not even be opened
  // for writing, since opening alone can act on it.
  struct stat found;
  if (fstatat(directory.native, name, &found, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  if (S_ISLNK(found.st_mode)) return 1;
  if (!S_ISREG(found.st_mode)) {
    setCurrentError(kErrorAccessDenied);
    return -1;
  }
  int fd = openat(directory.native, name, O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return 1;
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  struct stat status;
  int result = 0;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fstat(fd, &status) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    result = -1;
  } else if (!S_ISREG(status.st_mode)) {
    setCurrentError(kErrorAccessDenied);
    result = -1;
  } else if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    setCurrentError(kErrorSharingViolation);
    result = -1;
  } else if (!zeroData(fd, status.st_size) || fsync(fd) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    result = -1;
  }
  close(fd);
  return result;
}
