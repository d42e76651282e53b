// Acting on entries where a directory search found them, never through a
// symbolic link below the directory the user named.
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

// The parent directory of the last entry acted on stays open: the entries of
// one directory come one after the other, so each directory is opened once.
struct OpenParent {
  std::string key;
  int fd = -1;
};
OpenParent openParent;

void closeOpenParent() {
  if (openParent.fd >= 0) close(openParent.fd);
  openParent.fd = -1;
  openParent.key.clear();
}

// Opens the directory that holds `relative` below `prefix` and gives the
// entry's own name in `leaf`. Returns the descriptor (owned by openParent) or
// -1 with the current error number.
int parentDescriptor(const char* prefix, const char* relative, std::string& leaf) {
  std::string base;
  if (!hostPath(prefix, base)) return -1;
  // The path below the prefix holds names the search found: a name such as
  // "c:x" is that name, never a drive, so only the separators are translated.
  std::string below(relative);
  std::replace(below.begin(), below.end(), '\\', '/');
  size_t slash = below.rfind('/');
  std::string parent = slash == std::string::npos ? "" : below.substr(0, slash);
  leaf = slash == std::string::npos ? below : below.substr(slash + 1);

  std::string key = base + '\0' + parent;
  if (openParent.fd >= 0 && openParent.key == key) return openParent.fd;
  closeOpenParent();

  int fd = open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return setErrorFromErrno(base.c_str());
  size_t start = 0;
  while (start < parent.size()) {
    size_t end = parent.find('/', start);
    if (end == std::string::npos) end = parent.size();
    std::string component = parent.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int openErrno = errno;
    close(fd);
    if (next < 0) {
      // A component that became a link is no longer the directory searched.
      setCurrentError(errorCodeFromErrno(openErrno == ELOOP ? ENOTDIR : openErrno));
      return -1;
    }
    fd = next;
  }
  openParent.key = key;
  openParent.fd = fd;
  return fd;
}

bool writeZeros(int fd, off_t length) {
  static const char zeros[65536] = {};
  off_t done = 0;
  while (done < length) {
    size_t chunk = static_cast<size_t>(std::min<off_t>(length - done, sizeof zeros));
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

}  // namespace

int deleteFoundEntry(const char* prefix, const char* relative, bool directory) {
  std::string leaf;
  int parent = parentDescriptor(prefix, relative, leaf);
  if (parent < 0) return -1;
  if (unlinkat(parent, leaf.c_str(), directory ? AT_REMOVEDIR : 0) != 0) {
    // An entry that is no longer of the kind found is not ours to remove.
    int failure = errno;
    if (failure == EISDIR) failure = EACCES;
    setCurrentError(errorCodeFromErrno(failure));
    return -1;
  }
  return 0;
}

int setFoundAttributes(const char* prefix, const char* relative, uint16_t attributes) {
  std::string leaf;
  int parent = parentDescriptor(prefix, relative, leaf);
  if (parent < 0) return -1;
  struct stat status;
  if (fstatat(parent, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  // A symbolic link has no mode of its own to change; its target is not ours.
  if (S_ISLNK(status.st_mode)) return 0;
  const mode_t mode = modeWithAttributes(status.st_mode, attributes);
  // Not following a link here either: a name swapped for one meanwhile fails.
  if (mode != (status.st_mode & 07777) &&
      fchmodat(parent, leaf.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno == EOPNOTSUPP ? EACCES : errno));
    return -1;
  }
  return 0;
}

int zeroFoundFile(const char* prefix, const char* relative) {
  std::string leaf;
  int parent = parentDescriptor(prefix, relative, leaf);
  if (parent < 0) return -1;
  // Only a regular file is opened: a device or FIFO must not even be opened
  // for writing, since opening alone can act on it.
  struct stat found;
  if (fstatat(parent, leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    return -1;
  }
  if (S_ISLNK(found.st_mode)) return 1;
  if (!S_ISREG(found.st_mode)) {
    setCurrentError(kErrorAccessDenied);
    return -1;
  }
  int fd = openat(parent, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
  } else if (!writeZeros(fd, status.st_size) || fsync(fd) != 0) {
    setCurrentError(errorCodeFromErrno(errno));
    result = -1;
  }
  close(fd);
  return result;
}
