// The host layer's files, paths, errors and system facts on Windows.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <fcntl.h>
#include <io.h>
#include <winternl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "letter_case.h"
#include "open_mode.h"
#include "platform/platform.h"

// The C runtime would expand wildcards in the arguments: the programs take
// them as they were typed, as DOS gave them. (Here, in a file every program
// links, since the runtime's own start asks for it.)
extern "C" {
int _dowildcard = 0;
}

// ---------------------------------------------------------------- text

std::wstring wideFromUtf8(const char* text, size_t length) {
  if (length == 0) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide.data(), size);
  return wide;
}

std::wstring wideFromUtf8(const char* text) { return wideFromUtf8(text, strlen(text)); }

std::wstring wideFromUtf8(const std::string& text) { return wideFromUtf8(text.c_str()); }

std::string utf8FromWide(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

std::string utf8FromWide(const std::wstring& text) { return utf8FromWide(text.data(), text.size()); }

// ---------------------------------------------------------------- errors

namespace {

uint16_t errorNumber = 0;

}  // namespace

uint16_t currentError() { return errorNumber; }
void setCurrentError(uint16_t code) { errorNumber = code; }

uint16_t errorCodeFromSystem(DWORD error) {
  // Every way the system says a medium is full is the suite's one full-disk
  // code, which PUT and GET take as the end of a medium (a handle's full
  // disk is a DOS code with no text of its own; a quota as on Linux).
  if (error == ERROR_HANDLE_DISK_FULL || error == kSystemDiskQuotaExceeded) return kErrorNoSpace;
  if (error > 0 && error < 90) return static_cast<uint16_t>(error);
  switch (error) {
    case ERROR_DIRECTORY: return kErrorPathNotFound;          // a file where a directory belongs
    case ERROR_FILENAME_EXCED_RANGE: return kErrorPathNotFound;
    case ERROR_INVALID_NAME: return kErrorPathNotFound;
    case ERROR_BAD_PATHNAME: return kErrorPathNotFound;
    case ERROR_ALREADY_EXISTS: return kErrorAlreadyExists;
    case ERROR_DIR_NOT_EMPTY: return kErrorDirectoryNotEmpty;
    case ERROR_NOT_ENOUGH_QUOTA: return kErrorNoMemory;
    case ERROR_DISK_FULL: return kErrorNoSpace;
    case ERROR_FILE_TOO_LARGE: return kErrorNoSpace;
    case ERROR_CANT_ACCESS_FILE: return kErrorAccessDenied;
    case ERROR_CANT_RESOLVE_FILENAME: return kErrorPathNotFound;
    case ERROR_PRIVILEGE_NOT_HELD: return kErrorAccessDenied;
    case ERROR_BROKEN_PIPE: return kErrorGeneralFailure;
    default: return kErrorGeneralFailure;
  }
}

int setErrorFromSystem() {
  setCurrentError(errorCodeFromSystem(GetLastError()));
  return -1;
}

uint16_t errorCodeFromErrno(int errnoValue, const char* path) {
  switch (errnoValue) {
    case ENOENT: {
      // 3 when the directory the entry would be in is itself missing.
      if (path != nullptr) {
        std::string parent(path);
        const size_t separator = parent.find_last_of("/\\");
        if (separator != std::string::npos && separator > 0) {
          parent.resize(separator);
          const DWORD attributes = GetFileAttributesW(wideFromUtf8(parent).c_str());
          if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return kErrorPathNotFound;
          }
        }
      }
      return kErrorFileNotFound;
    }
    case ENOTDIR: case ENAMETOOLONG: return kErrorPathNotFound;
    case EMFILE: case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: return kErrorAccessDenied;
    case ENOTEMPTY: return kErrorDirectoryNotEmpty;
    case EBADF: return kErrorBadHandle;
    case ENOMEM: return kErrorNoMemory;
    case EXDEV: return 17;
    case EROFS: return 19;
    case ENXIO: case ENODEV: return 21;
    case ESPIPE: return 25;
    case EBUSY: return kErrorSharingViolation;
    case EDEADLK: return 33;
    case EINVAL: return 44;
    case ENOSPC: case EFBIG: return kErrorNoSpace;
    case EEXIST: return kErrorAlreadyExists;
    default: return kErrorGeneralFailure;
  }
}

int setErrorFromErrno(const char* path) {
  // A stream call that failed on Windows leaves the system's reason too,
  // which tells more than the runtime's errno (a full disk, a lock).
  const DWORD system = GetLastError();
  if (system == ERROR_DISK_FULL || system == ERROR_HANDLE_DISK_FULL || system == kSystemDiskQuotaExceeded ||
      system == ERROR_LOCK_VIOLATION) {
    setCurrentError(errorCodeFromSystem(system));
  } else {
    setCurrentError(errorCodeFromErrno(errno, path));
  }
  return -1;
}

// ---------------------------------------------------------------- paths

namespace {

// The drives that exist: "X:" names a drive only when the system has one
// under that letter.
bool driveExists(char letter) {
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

}  // namespace

// A letter is a drive where the system has one; the path keeps it as typed
// ("c:x" stays relative to drive C's own current directory).
bool appendDriveRoot(char letter, const char* path, std::string& host) {
  if (!driveExists(letter)) return false;
  host.append(path, 2);
  return true;
}

char hostSeparator() { return '\\'; }

bool systemPath(const char* path, std::wstring& wide) {
  std::string host;
  if (!hostPath(path, host)) return false;
  wide = wideFromUtf8(host);
  // The plain form reaches MAX_PATH characters; a longer path goes through
  // the long-path form, which takes an absolute path without "." or "..".
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return true;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return true;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) {
    wide = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    wide = L"\\\\?\\" + full;
  }
  return true;
}

bool hostEntryExists(const char* path) {
  std::wstring wide;
  return systemPath(path, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The drive of the process's current directory; C: when it is on none (a
// network path).
int currentDrive() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, directory);
  if (length >= 2 && directory[1] == L':') {
    const wchar_t letter = directory[0] & ~0x20;
    if (letter >= L'A' && letter <= L'Z') return letter - L'A';
  }
  return 2;
}

// ---------------------------------------------------------------- system


const char* trustedEnvironment(const char* name) {
  // In UTF-8 like every other text of the suite, and kept for the whole run
  // as the C library's own values are.
  static std::map<std::string, std::string> values;
  const wchar_t* value = _wgetenv(wideFromUtf8(name).c_str());
  if (value == nullptr) return nullptr;
  std::string& kept = values[name];
  kept = utf8FromWide(value, wcslen(value));
  return kept.c_str();
}

bool isCharacterDevice(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

bool streamIsTerminal(FILE* stream) { return stream != nullptr && isCharacterDevice(_fileno(stream)); }

HANDLE streamHandle(FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

std::string shownName(const char* name, FILE* stream) {
  bool plain = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    plain = plain && *p >= 0x20 && *p < 0x7F;
  }
  if (plain || !streamIsTerminal(stream)) return name;
  // On the console, each control character (C0, DEL, C1) becomes one '?';
  // the console takes the rest as UTF-8 (invalid bytes decode to U+FFFD,
  // itself a control of nothing, also '?').
  const std::wstring wide = wideFromUtf8(name);
  std::wstring shown;
  for (wchar_t character : wide) {
    const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0xFFFD;
    shown += control ? L'?' : character;
  }
  return utf8FromWide(shown);
}

// ---------------------------------------------------------------- files

namespace {

struct HostOpen {
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD disposition = OPEN_EXISTING;
  bool truncate = false;
  bool append = false;
  bool regularOnly = false;
  const char* streamMode = "rb";
};

// How a mode of openShared opens a file here; false for a mode the suite
// does not know.
bool hostOpenFor(const char* modeAndSharing, HostOpen& open) {
  OpenMode mode;
  if (!parseOpenMode(modeAndSharing, mode)) return false;
  const bool plus = mode.update;
  switch (mode.kind) {
    case 'r':
      open.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
      open.disposition = OPEN_EXISTING;
      open.streamMode = plus ? "r+b" : "rb";
      break;
    case 'w':
      open.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
      open.disposition = OPEN_ALWAYS;
      open.truncate = true;
      open.streamMode = plus ? "w+b" : "wb";
      break;
    default:
      open.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
      open.disposition = OPEN_ALWAYS;
      open.append = true;
      open.streamMode = plus ? "a+b" : "ab";
      break;
  }
  if (mode.createOnly) open.disposition = CREATE_NEW;
  open.regularOnly = mode.regularOnly;
  // The system enforces the sharing itself, for every program.
  switch (mode.sharing) {
    case Sharing::kDenyReadWrite: open.share = 0; break;
    case Sharing::kDenyRead: open.share = FILE_SHARE_WRITE; break;
    case Sharing::kDenyWrite: open.share = FILE_SHARE_READ; break;
    case Sharing::kDenyNone: break;
  }
  return true;
}

// A C stream over an open handle; the handle is the stream's from then on.
FILE* streamOverHandle(HANDLE handle, const HostOpen& mode) {
  int flags = _O_BINARY;
  if (mode.access == GENERIC_READ) flags |= _O_RDONLY;
  if (mode.append) flags |= _O_APPEND;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    setCurrentError(kErrorTooManyOpenFiles);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode.streamMode);
  if (stream == nullptr) {
    setErrorFromErrno();
    _close(fd);
  }
  return stream;
}

}  // namespace

namespace {

// The rest of an open: what a regular-only open refuses, the truncation
// (the sharing is in force before anything is truncated, so a file that
// another program holds is never emptied), and the stream.
FILE* finishOpen(HANDLE handle, const HostOpen& mode) {
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  if (mode.regularOnly && !regular) {
    CloseHandle(handle);
    setCurrentError(kErrorAccessDenied);
    return nullptr;
  }
  if (mode.truncate && regular && !SetEndOfFile(handle)) {
    setErrorFromSystem();
    CloseHandle(handle);
    return nullptr;
  }
  return streamOverHandle(handle, mode);
}

}  // namespace

FILE* openShared(const char* name, const char* modeAndSharing) {
  HostOpen mode;
  if (!hostOpenFor(modeAndSharing, mode)) {
    setCurrentError(44);
    return nullptr;
  }
  std::wstring path;
  if (!systemPath(name, path)) return nullptr;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory fails with access denied.
  const HANDLE handle = CreateFileW(path.c_str(), mode.access, mode.share, nullptr, mode.disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    setErrorFromSystem();
    return nullptr;
  }
  return finishOpen(handle, mode);
}

FILE* openFoundShared(DirectoryHandle directory, const char* name, const char* modeAndSharing) {
  HostOpen mode;
  if (!hostOpenFor(modeAndSharing, mode)) {
    setCurrentError(44);
    return nullptr;
  }
  const ULONG disposition = mode.disposition == CREATE_NEW    ? FILE_CREATE
                            : mode.disposition == OPEN_ALWAYS ? FILE_OPEN_IF
                                                              : FILE_OPEN;
  // The entry the walk found, by its name inside the directory's handle; a
  // link there leads to its target, as a path would.
  const HANDLE handle = openRelative(directory.native, wideFromUtf8(name).c_str(), mode.access,
                                     mode.share, FILE_NON_DIRECTORY_FILE, false, disposition);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return finishOpen(handle, mode);
}

uint16_t attributesFromSystem(DWORD attributes) {
  uint16_t dos = static_cast<uint16_t>(attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    dos |= kAttrDirectory;
  }
  return dos;
}

DWORD systemAttributesWith(DWORD present, uint16_t attributes) {
  constexpr DWORD kFileBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE;
  DWORD result = (present & ~kFileBits & ~FILE_ATTRIBUTE_NORMAL) | (attributes & kFileBits);
  // Only the bits SetFileAttributes takes; none at all is "normal".
  result &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
            FILE_ATTRIBUTE_TEMPORARY;
  return result == 0 ? FILE_ATTRIBUTE_NORMAL : result;
}

int getAttributes(const char* name, uint16_t& attributes) {
  std::wstring path;
  if (!systemPath(name, path)) return -1;
  const DWORD system = GetFileAttributesW(path.c_str());
  if (system == INVALID_FILE_ATTRIBUTES) return setErrorFromSystem();
  attributes = attributesFromSystem(system);
  return 0;
}

bool leadsToDirectory(const char* name) {
  std::wstring path;
  if (!systemPath(name, path)) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  // A link, a junction or a mounted volume: what it leads to decides.
  const HANDLE followed = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (followed == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool directory = GetFileInformationByHandle(followed, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(followed);
  return directory;
}

int setAttributes(const char* name, uint16_t attributes) {
  std::wstring path;
  if (!systemPath(name, path)) return -1;
  const DWORD present = GetFileAttributesW(path.c_str());
  if (present == INVALID_FILE_ATTRIBUTES) return setErrorFromSystem();
  // A link has attributes of its own; its target is not ours to change.
  if (!SetFileAttributesW(path.c_str(), systemAttributesWith(present, attributes))) {
    return setErrorFromSystem();
  }
  return 0;
}

int setOpenFileAttributes(FILE* stream, uint16_t attributes) {
  fflush(stream);
  const HANDLE handle = streamHandle(stream);
  FILE_BASIC_INFO basic = {};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return setErrorFromSystem();
  }
  basic.FileAttributes = systemAttributesWith(basic.FileAttributes, attributes);
  // Zero times leave the file's times as they are.
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return setErrorFromSystem();
  return 0;
}

int deleteFile(const char* name) {
  std::wstring path;
  if (!systemPath(name, path)) return -1;
  if (!DeleteFileW(path.c_str())) return setErrorFromSystem();
  return 0;
}

int removeDirectory(const char* name) {
  std::wstring path;
  if (!systemPath(name, path)) return -1;
  if (!RemoveDirectoryW(path.c_str())) return setErrorFromSystem();
  return 0;
}

// ---------------------------------------------------------------- times

time_t timeFromFileTime(LARGE_INTEGER time) {
  // 100-nanosecond steps since 1601-01-01.
  constexpr int64_t kStepsPerSecond = 10000000;
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  return static_cast<time_t>(time.QuadPart / kStepsPerSecond - kSecondsFrom1601To1970);
}

time_t timeFromFileTime(const FILETIME& time) {
  LARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return timeFromFileTime(value);
}

bool localTime(time_t when, struct tm& local) {
  const __time64_t wide = when;
  return _localtime64_s(&local, &wide) == 0;
}

// ---------------------------------------------------------------- opening relative to a directory

HANDLE openRelative(HANDLE directory, const wchar_t* name, ACCESS_MASK access, ULONG share,
                    ULONG options, bool asItself, ULONG disposition) {
  UNICODE_STRING text;
  const size_t bytes = wcslen(name) * sizeof(wchar_t);
  text.Buffer = const_cast<PWSTR>(name);
  text.Length = static_cast<USHORT>(bytes);
  text.MaximumLength = static_cast<USHORT>(bytes);
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, directory, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS result =
      NtCreateFile(&handle, access | SYNCHRONIZE, &object, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                   disposition,
                   options | (asItself ? FILE_OPEN_REPARSE_POINT : 0) | FILE_SYNCHRONOUS_IO_NONALERT |
                       FILE_OPEN_FOR_BACKUP_INTENT,
                   nullptr, 0);
  if (result < 0) {
    setCurrentError(errorCodeFromSystem(RtlNtStatusToDosError(result)));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}
