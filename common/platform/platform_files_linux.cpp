// The host layer's files, paths, errors and system facts on Linux.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <cwchar>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "open_mode.h"
#include "platform/platform.h"
#include "platform/platform_internal_linux.h"

namespace {

uint16_t errorNumber = 0;

// True when the directory part of `path` (everything before the last '/')
// exists, so that a missing entry is a missing file rather than a missing path.
bool parentExists(const char* path) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) return true;
  std::string parent(path, slash - path);
  if (parent.empty()) return true;
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

uint16_t currentError() { return errorNumber; }
void setCurrentError(uint16_t code) { errorNumber = code; }

uint16_t errorCodeFromErrno(int errnoValue, const char* path) {
  switch (errnoValue) {
    case ENOENT: return (path != nullptr && !parentExists(path)) ? 3 : 2;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: return 5;
    case ENOTEMPTY: return kErrorDirectoryNotEmpty;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case EROFS: return 19;
    case ENXIO: case ENODEV: return 21;
    case ESPIPE: return 25;
    case EBUSY: case ETXTBSY: return 32;
    case EDEADLK: case ENOLCK: return 33;
    case E2BIG: return 40;
    case ENOEXEC: return 41;
    case ECHILD: return 42;
    case EAGAIN: return 43;
    case EINVAL: return 44;
    case ENOSPC: case EDQUOT: case EFBIG: return 45;
    case EEXIST: return 80;
    default: return 31;
  }
}

int setErrorFromErrno(const char* path) {
  setCurrentError(errorCodeFromErrno(errno, path));
  return -1;
}

// ---------------------------------------------------------------- paths

// The host is one drive, C:, the whole file system: "C:x" is "x", "C:\tmp"
// is "/tmp". Another letter X: is the directory that BRINDLE_DRIVE_X names,
// when it is set.
bool appendDriveRoot(char letter, const char* path, std::string& host) {
  if (letter == 'C') return true;
  char variable[] = "BRINDLE_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  const char* root = getenv(variable);
  if (root == nullptr || root[0] == '\0') return false;
  // One '/' between the directory and the rest of the path, whichever of
  // them brings it.
  const char* rest = path + 2;
  host += root;
  if (rest[0] != '\0' && rest[0] != '/' && rest[0] != '\\' && host.back() != '/') host += '/';
  if ((rest[0] == '/' || rest[0] == '\\') && host.back() == '/') host.pop_back();
  return true;
}

char hostSeparator() { return '/'; }

bool hostEntryExists(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0;
}

// The current drive is always C:, the one drive the host is.
int currentDrive() { return 2; }

// ---------------------------------------------------------------- system

const char* trustedEnvironment(const char* name) { return secure_getenv(name); }
bool isCharacterDevice(int fd) { return isatty(fd) == 1; }
bool streamIsTerminal(FILE* stream) { return stream != nullptr && isatty(fileno(stream)) == 1; }

namespace {

// Printable ASCII alone: such a name is shown as it is everywhere.
bool plainAscii(const char* name) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    if (*p < 0x20 || *p >= 0x7F) return false;
  }
  return true;
}

bool isControl(wchar_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// `name` as a terminal of the user's locale may show it: each character that
// is a control (C0, DEL, C1) becomes one '?', each byte that starts no valid
// character in the locale's encoding one '?'.
std::string safeForTerminal(const char* name) {
  locale_t userLocale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (userLocale == static_cast<locale_t>(nullptr)) {
    userLocale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  const locale_t previous = uselocale(userLocale);
  std::string shown;
  const char* p = name;
  size_t left = strlen(name);
  mbstate_t state{};
  while (left > 0) {
    wchar_t character;
    const size_t length = mbrtowc(&character, p, left, &state);
    if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2) || length == 0) {
      shown += '?';
      state = mbstate_t{};
      ++p;
      --left;
      continue;
    }
    if (isControl(character)) {
      shown += '?';
    } else {
      shown.append(p, length);
    }
    p += length;
    left -= length;
  }
  uselocale(previous);
  if (userLocale != static_cast<locale_t>(nullptr)) freelocale(userLocale);
  return shown;
}

}  // namespace

std::string shownName(const char* name, FILE* stream) {
  // Asking whether the stream is a terminal costs a system call: an ordinary
  // name needs no answer.
  if (plainAscii(name) || !streamIsTerminal(stream)) return name;
  return safeForTerminal(name);
}

// ---------------------------------------------------------------- files

namespace {

// How a mode of openShared opens a file here.
struct HostOpen {
  int flags = 0;
  bool truncate = false;
  const char* streamMode = "r";
  short lockType = -1;   // F_RDLCK, F_WRLCK or -1 for none
  bool regularOnly = false;
};

HostOpen hostOpenFor(const OpenMode& mode) {
  HostOpen open;
  const bool plus = mode.update;
  switch (mode.kind) {
    case 'r':
      open.flags = plus ? O_RDWR : O_RDONLY;
      open.streamMode = plus ? "r+" : "r";
      break;
    case 'w':
      open.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT;
      open.truncate = true;
      open.streamMode = plus ? "w+" : "w";
      break;
    default:
      open.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      open.streamMode = plus ? "a+" : "a";
      break;
  }
  if (mode.createOnly) open.flags |= O_CREAT | O_EXCL;
  open.regularOnly = mode.regularOnly;
  // A lock cannot keep others from reading alone: denying reading takes the
  // exclusive lock, as denying both does.
  if (mode.sharing == Sharing::kDenyReadWrite || mode.sharing == Sharing::kDenyRead) {
    open.lockType = F_WRLCK;
  } else if (mode.sharing == Sharing::kDenyWrite) {
    open.lockType = F_RDLCK;
  }
  return open;
}

// Takes an open-file-description lock on the whole file; it lasts as long as
// the descriptor, so closing the stream releases it. A conflict is EBUSY.
bool lockWholeFile(int fd, short lockType) {
  struct flock lock = {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) errno = EBUSY;
  return false;
}

// Whether a FIFO opened for reading without waiting has a writer at its
// other end (a pipeline or a process substitution). Without one, reading
// would end at once where a plain open would have waited, perhaps for ever:
// false with errno ENXIO. A byte read to tell goes to `*firstByte`.
bool fifoHasWriter(int fd, int* firstByte) {
  unsigned char byte = 0;
  ssize_t count;
  do {
    count = read(fd, &byte, 1);
  } while (count < 0 && errno == EINTR);
  if (count == 1) *firstByte = byte;
  if (count == 1 || (count < 0 && errno == EAGAIN)) return true;
  if (count == 0) errno = ENXIO;
  return false;
}

}  // namespace

namespace {

// openShared on `path` as the host names it, relative to the directory
// `directory` (AT_FDCWD: the current one).
FILE* openSharedAt(int directory, const std::string& path, const char* modeAndSharing) {
  OpenMode requested;
  if (!parseOpenMode(modeAndSharing, requested)) {
    setCurrentError(44);
    return nullptr;
  }
  HostOpen mode = hostOpenFor(requested);

  // A FIFO opened without O_NONBLOCK waits for its other end, for ever if
  // none comes; with it the open returns at once, and what is not a file is
  // refused or checked below.
  int flags = mode.flags | O_CLOEXEC | O_NONBLOCK;
  const int plainFlags = flags;
  // A write lock needs a descriptor open for writing and a read lock one open
  // for reading; open for both when the mode alone would not allow the lock.
  if (mode.lockType == F_WRLCK && (flags & O_ACCMODE) == O_RDONLY) {
    flags = (flags & ~O_ACCMODE) | O_RDWR;
  } else if (mode.lockType == F_RDLCK && (flags & O_ACCMODE) == O_WRONLY) {
    flags = (flags & ~O_ACCMODE) | O_RDWR;
  }
  int fd = openat(directory, path.c_str(), flags, 0666);
  if (fd < 0 && errno == EACCES && flags != plainFlags) {
    // No right to widen the access for the lock: fall back to the plain mode,
    // and a lock of the kind that it allows.
    flags = plainFlags;
    fd = openat(directory, path.c_str(), flags, 0666);
    if (fd >= 0) mode.lockType = ((flags & O_ACCMODE) == O_RDONLY) ? F_RDLCK : F_WRLCK;
  }
  if (fd < 0) {
    // ENXIO: a FIFO without a reader ("Device not ready"), refused before it
    // was opened.
    if (mode.regularOnly && errno == ENXIO) errno = EACCES;
    setErrorFromErrno(path.c_str());
    return nullptr;
  }
  struct stat status;
  bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (mode.regularOnly && !regular) {
    close(fd);
    setCurrentError(kErrorAccessDenied);
    return nullptr;
  }
  int firstByte = -1;
  if (!regular && S_ISFIFO(status.st_mode) && (flags & O_ACCMODE) == O_RDONLY &&
      !fifoHasWriter(fd, &firstByte)) {
    setErrorFromErrno(path.c_str());
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (mode.lockType != -1 && regular && !lockWholeFile(fd, mode.lockType)) {
    setErrorFromErrno(path.c_str());
    close(fd);
    return nullptr;
  }
  // The lock is held before anything is truncated, so a file that another
  // program holds is never emptied.
  if (mode.truncate && regular && ftruncate(fd, 0) != 0) {
    setErrorFromErrno(path.c_str());
    close(fd);
    return nullptr;
  }
  FILE* stream = fdopen(fd, mode.streamMode);
  if (stream == nullptr) {
    setErrorFromErrno(path.c_str());
    close(fd);
  } else if (firstByte >= 0) {
    ungetc(firstByte, stream);
  }
  return stream;
}

}  // namespace

FILE* openShared(const char* name, const char* modeAndSharing) {
  std::string path;
  if (!hostPath(name, path)) return nullptr;
  return openSharedAt(AT_FDCWD, path, modeAndSharing);
}

FILE* openFoundShared(DirectoryHandle directory, const char* name, const char* modeAndSharing) {
  // The name is the host's own: no separator, no drive, whatever it holds.
  return openSharedAt(directory.native, name, modeAndSharing);
}

int getAttributes(const char* name, uint16_t& attributes) {
  std::string path;
  if (!hostPath(name, path)) return -1;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return setErrorFromErrno(path.c_str());
  const char* slash = strrchr(path.c_str(), '/');
  attributes = attributesOf(status.st_mode, (status.st_mode & S_IWUSR) != 0, slash ? slash + 1 : path.c_str());
  return 0;
}

bool leadsToDirectory(const char* name) {
  std::string path;
  struct stat status;
  return hostPath(name, path) && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

mode_t modeWithAttributes(mode_t mode, uint16_t attributes) {
  mode &= 07777;
  if (attributes & kAttrReadOnly) return mode & ~(S_IWUSR | S_IWGRP | S_IWOTH);
  return mode | S_IWUSR;
}

// Read-only is the only attribute stored here: it clears all three write
// bits, writable sets the owner's write bit.
int setAttributes(const char* name, uint16_t attributes) {
  std::string path;
  if (!hostPath(name, path)) return -1;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return setErrorFromErrno(path.c_str());
  // A symbolic link has no mode of its own to change; its target is not ours.
  if (S_ISLNK(status.st_mode)) return 0;
  const mode_t mode = modeWithAttributes(status.st_mode, attributes);
  if (mode != (status.st_mode & 07777) && chmod(path.c_str(), mode) != 0) {
    return setErrorFromErrno(path.c_str());
  }
  return 0;
}

int setOpenFileAttributes(FILE* stream, uint16_t attributes) {
  const int fd = fileno(stream);
  struct stat status;
  if (fstat(fd, &status) != 0) return setErrorFromErrno();
  const mode_t mode = modeWithAttributes(status.st_mode, attributes);
  if (mode != (status.st_mode & 07777) && fchmod(fd, mode) != 0) return setErrorFromErrno();
  return 0;
}

int deleteFile(const char* name) {
  std::string path;
  if (!hostPath(name, path)) return -1;
  if (unlink(path.c_str()) != 0) return setErrorFromErrno(path.c_str());
  return 0;
}

int removeDirectory(const char* name) {
  std::string path;
  if (!hostPath(name, path)) return -1;
  if (rmdir(path.c_str()) != 0) return setErrorFromErrno(path.c_str());
  return 0;
}
