// The host layer's directory search and DOS-packed dates on Linux.
//
// A search reads its directory once, through the directory's own descriptor,
// and makes one status call (statx, relative to that descriptor, never
// following a symbolic link) for each entry that it returns. Entries that the
// search form or the include set turn away cost no status call wherever the
// directory tells the kind of an entry by itself.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "letter_case.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kMaxSearches = 128;
constexpr uint16_t kAttrNeedInclude = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;

struct OpenSearch {
  bool open = false;
  DIR* directory = nullptr;  // null once the directory has been read to its end
  std::string form;
  uint16_t include = 0;
  int dotsGiven = 0;  // "." and ".." come first, whatever the directory holds
};

OpenSearch searches[kMaxSearches];

// The system's own wildcards: '*' any run, '?' any one character, '.' a dot
// or the end of a name when the rest of the form can match nothing; ASCII
// letters without regard to case. Only the last star needs a place to come
// back to, so the work is bounded by the lengths of form and name multiplied.
bool matchesSystemWildcard(const char* form, const char* name) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(form);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* starForm = nullptr;
  const unsigned char* starName = nullptr;
  for (;;) {
    if (*s == '\0') {
      while (*p == '*' || *p == '.') ++p;
      return *p == '\0';
    }
    if (*p == '*') {
      starForm = ++p;
      starName = s;
    } else if (*p != '\0' && (*p == '?' || foldCase(*p) == foldCase(*s))) {
      ++p;
      ++s;
    } else if (starForm != nullptr) {
      p = starForm;
      s = ++starName;
    } else {
      return false;
    }
  }
}

bool wanted(uint16_t attributes, uint16_t include) {
  if ((include & kFindDirectoriesOnly) && !(attributes & kAttrDirectory)) return false;
  return (attributes & kAttrNeedInclude & ~include) == 0;
}

uint32_t capped(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

// Fills `entry` from one status call on `name` inside the directory `fd`.
// False when the entry has gone meanwhile (or cannot be examined).
bool fillEntry(int fd, const char* name, FindEntry& entry) {
  // statx gives the birth time; where the kernel or a sandbox refuses it,
  // fstatat gives the rest and creation falls back to the last write.
  static bool statxRefused = false;
  struct statx status;
  if (statxRefused ||
      statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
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
  packDosDateTime(written, entry.writeDate, entry.writeTime);
  entry.createDate = entry.writeDate;
  entry.createTime = entry.writeTime;
  if (created != written) packDosDateTime(created, entry.createDate, entry.createTime);
  entry.accessDate = entry.writeDate;
  entry.accessTime = entry.writeTime;
  if (accessed != written) packDosDateTime(accessed, entry.accessDate, entry.accessTime);
  entry.size = capped(status.stx_size);
  entry.allocSize = capped(status.stx_blocks * 512);
  entry.attributes = attributesOf(status.stx_mode, (status.stx_mode & S_IWUSR) != 0, name);
  const size_t length = strnlen(name, sizeof entry.name - 1);
  memcpy(entry.name, name, length);
  entry.name[length] = '\0';
  entry.nameLength = static_cast<uint8_t>(length);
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

bool nextEntry(OpenSearch& search, FindEntry& entry) {
  while (search.directory != nullptr && search.dotsGiven < 2) {
    const char* name = search.dotsGiven++ == 0 ? "." : "..";
    if ((search.include & kAttrDirectory) && matchesSystemWildcard(search.form.c_str(), name) &&
        fillEntry(dirfd(search.directory), name, entry)) {
      return true;
    }
  }
  while (search.directory != nullptr) {
    const dirent* found = readdir(search.directory);
    if (found == nullptr) {
      closedir(search.directory);
      search.directory = nullptr;
      break;
    }
    if (isDotOrDotDot(found->d_name) || !matchesSystemWildcard(search.form.c_str(), found->d_name)) continue;
    uint16_t kind;
    if (kindFromDirectory(*found, kind) && !wanted(kind, search.include)) continue;
    if (fillEntry(dirfd(search.directory), found->d_name, entry) && wanted(entry.attributes, search.include)) {
      return true;
    }
  }
  return false;
}

void release(OpenSearch& search) {
  if (search.directory != nullptr) closedir(search.directory);
  search = OpenSearch{};
}

OpenSearch* openSearch(int handle) {
  if (handle < 0 || handle >= kMaxSearches || !searches[handle].open) return nullptr;
  return &searches[handle];
}

}  // namespace

void packDosDateTime(time_t when, uint16_t& date, uint16_t& time) {
  constexpr uint16_t kFirstDate = (0 << 9) | (1 << 5) | 1;                // 1980-01-01
  constexpr uint16_t kLastDate = (127 << 9) | (12 << 5) | 31;             // 2107-12-31
  constexpr uint16_t kLastTime = (23 << 11) | (59 << 5) | (58 / 2);       // 23:59:58
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) {
    date = when < 0 ? kFirstDate : kLastDate;
    time = when < 0 ? 0 : kLastTime;
  } else if (local.tm_year < 1980 - 1900) {
    date = kFirstDate;
    time = 0;
  } else if (local.tm_year > 2107 - 1900) {
    date = kLastDate;
    time = kLastTime;
  } else {
    date = static_cast<uint16_t>(((local.tm_year - (1980 - 1900)) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
  }
}

int findFirst(const char* pathAndPattern, uint16_t include, int& handle, FindEntry& entry) {
  std::string host;
  if (!hostPath(pathAndPattern, host)) return -1;
  const size_t slash = host.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);

  int slot = 0;
  while (slot < kMaxSearches && searches[slot].open) ++slot;
  if (slot == kMaxSearches) {
    setCurrentError(kErrorTooManySearches);
    return -1;
  }

  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    setCurrentError(error == ENOENT || error == ENOTDIR ? uint16_t{kErrorPathNotFound} : errorCodeFromErrno(error));
    return -1;
  }
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    setErrorFromErrno();
    close(fd);
    return -1;
  }
  OpenSearch& search = searches[slot];
  search.open = true;
  search.directory = stream;
  search.form = slash == std::string::npos ? host : host.substr(slash + 1);
  search.include = include;
  if (!nextEntry(search, entry)) {
    release(search);
    setCurrentError(kErrorFileNotFound);
    return -1;
  }
  handle = slot;
  return 0;
}

int findNext(int handle, FindEntry& entry) {
  OpenSearch* search = openSearch(handle);
  if (search == nullptr) {
    setCurrentError(kErrorSearchNotOpen);
    return -1;
  }
  if (!nextEntry(*search, entry)) {
    setCurrentError(kErrorNoMoreFiles);
    return -1;
  }
  return 0;
}

int findClose(int handle) {
  OpenSearch* search = openSearch(handle);
  if (search == nullptr) {
    setCurrentError(kErrorSearchNotOpen);
    return -1;
  }
  release(*search);
  return 0;
}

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

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
