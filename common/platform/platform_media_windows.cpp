// Host services for programs that fill removable media, on Windows: a drive
// letter is a drive of the system, files on a medium are created as
// themselves (never through a reparse point) with others denied both reading
// and writing, and a restored file is written beside its target under a
// hidden name and put in its place only when complete.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include "dos_date_time.h"
#include "platform/platform.h"
#include "platform/platform_media.h"

bool lastWriteStamp(FILE* stream, uint16_t& date, uint16_t& time) {
  FILETIME written;
  if (!GetFileTime(streamHandle(stream), nullptr, nullptr, &written)) {
    setErrorFromSystem();
    return false;
  }
  packDosDateTime(timeFromFileTime(written), date, time);
  return true;
}

// The system has no file-size limit of a process: a full medium is a full
// disk, which the writes report themselves.
void treatFileSizeLimitAsFull() {}

// Every drive letter is a drive of the system; none is mapped through the
// environment.
std::string driveVariable(const char*) { return ""; }

// ---------------------------------------------------------------- files on a medium

namespace {

FILE* streamOver(HANDLE handle, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    setCurrentError(kErrorTooManyOpenFiles);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    setErrorFromErrno();
    _close(fd);
  }
  return stream;
}

HANDLE createNew(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens what stands at `path` to be emptied and written again: a regular
// file only; a reparse point is reported as ERROR_REPARSE_TAG_INVALID (to be
// removed as itself), anything else as access denied.
HANDLE openToReplace(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  FILE_BASIC_INFO basic;
  const bool known = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
  if (known && (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    SetLastError(ERROR_REPARSE_TAG_INVALID);
    return INVALID_HANDLE_VALUE;
  }
  if (!known || GetFileType(handle) != FILE_TYPE_DISK || !SetEndOfFile(handle)) {
    CloseHandle(handle);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

FILE* createMediumFile(const char* name, bool replace) {
  std::wstring path;
  if (!systemPath(name, path)) return nullptr;
  HANDLE handle = createNew(path);
  // Something stands there: a file is emptied, a link removed as itself and
  // the file made anew. A few rounds, as another program may create or
  // remove the entry meanwhile.
  for (int round = 0; handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && replace && round < 8;
       ++round) {
    handle = openToReplace(path);
    if (handle != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error != ERROR_REPARSE_TAG_INVALID && error != ERROR_FILE_NOT_FOUND) break;
    if (error == ERROR_REPARSE_TAG_INVALID && !DeleteFileW(path.c_str()) && !RemoveDirectoryW(path.c_str())) break;
    handle = createNew(path);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    setCurrentError(GetLastError() == ERROR_REPARSE_TAG_INVALID ? uint16_t{kErrorAccessDenied}
                                                                 : errorCodeFromSystem(GetLastError()));
    return nullptr;
  }
  return streamOver(handle, "w+b");
}

bool isSameFile(FILE* stream, const char* name) {
  // The same file by any spelling or link: the same volume and file ID, of
  // the name itself or of what it leads to.
  BY_HANDLE_FILE_INFORMATION open;
  std::wstring path;
  if (!systemPath(name, path) || !GetFileInformationByHandle(streamHandle(stream), &open)) return false;
  for (DWORD flags : {DWORD{FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT},
                      DWORD{FILE_FLAG_BACKUP_SEMANTICS}}) {
    const HANDLE other = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     flags, nullptr);
    if (other == INVALID_HANDLE_VALUE) continue;
    BY_HANDLE_FILE_INFORMATION named;
    const bool same = GetFileInformationByHandle(other, &named) &&
                      named.dwVolumeSerialNumber == open.dwVolumeSerialNumber &&
                      named.nFileIndexHigh == open.nFileIndexHigh && named.nFileIndexLow == open.nFileIndexLow;
    CloseHandle(other);
    if (same) return true;
  }
  return false;
}

// ---------------------------------------------------------------- replacement files

namespace {

// The new file that an ending by Ctrl-C, Ctrl-Break or a closing console
// must remove. The console calls its handlers on a thread of their own, one
// for every event, while the program goes on. Whoever takes the file from
// armed to busy acts on it: a handler marks it for deletion through its
// handle (it goes when the ending process closes its handles; a file open
// for writing cannot be deleted by name), the program puts it in place or
// deletes it. Every other handler waits until that is done, so a second
// Ctrl-C never lets the program end while the first one's removal is under
// way, and the file is removed exactly once.
//
// The program, too, acts on the file only through its handle, which it
// keeps until the file is in place or marked for deletion: the handle
// shares the file with no one, so until it closes no other program (a
// virus scanner, an indexer) can open the file and hold it where a deletion
// by name would fail and leave it behind.
enum : LONG { kNothingArmed = 0, kArmed = 1, kBusy = 2, kMarkedForDeletion = 3 };
volatile LONG removalState = kNothingArmed;
HANDLE removalHandle = INVALID_HANDLE_VALUE;

LONG takeRemovalFrom(LONG expected) {
  return InterlockedCompareExchange(&removalState, kBusy, expected);
}

// The open file goes when its last handle closes.
bool markForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Puts the open file in the place of `target` (the system's path) through
// its own handle: whatever stands there, a file or a link, is replaced as
// itself. Its hidden bit was for its time beside the target only.
bool placeOpenFile(HANDLE handle, const std::wstring& target) {
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    basic.FileAttributes = systemAttributesWith(basic.FileAttributes, kAttrArchive);
    // Zero times leave the file's times as they are.
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  }
  const size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
  return SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

BOOL WINAPI removeOnConsoleEnd(DWORD) {
  for (;;) {
    const LONG was = takeRemovalFrom(kArmed);
    if (was == kArmed) {
      markForDeletion(removalHandle);
      InterlockedExchange(&removalState, kMarkedForDeletion);
      break;
    }
    if (was != kBusy) break;
    Sleep(1);  // another thread is at the file
  }
  return FALSE;  // the next handler (or the system's) ends the program
}

// The program's own claim on the file before it closes, moves or deletes
// it: true when it may act (the file was armed, and is now busy, or was
// never armed); false when a handler has marked it for deletion and the
// program is ending.
bool claimRemoval() {
  for (;;) {
    const LONG was = takeRemovalFrom(kArmed);
    if (was == kArmed || was == kNothingArmed) return true;
    if (was == kMarkedForDeletion) return false;
    Sleep(1);  // a handler is marking it
  }
}

// After the program acted on a file it claimed.
void releaseRemoval() {
  InterlockedCompareExchange(&removalState, kNothingArmed, kBusy);
}

void armRemoval(HANDLE handle) {
  removalHandle = handle;
  InterlockedExchange(&removalState, kArmed);
  ReplacementFile::keepSignalsGuarded();
}

// A hidden name beside `target` that nothing has yet: ".<name>.<6 letters>",
// also hidden by its attribute.
std::string replacementName(const std::string& target, int round) {
  const size_t separator = target.find_last_of("\\:");
  std::string directory = separator == std::string::npos ? "" : target.substr(0, separator + 1);
  std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
  if (name.size() > 200) name.resize(200);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  uint64_t seed = static_cast<uint64_t>(counter.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 20) ^
                  static_cast<uint64_t>(round) * 0x9E3779B97F4A7C15ull;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
  }
  return directory + "." + name + "." + suffix;
}

}  // namespace

void ReplacementFile::keepSignalsGuarded() {
  // Added again, the handler runs first: handlers added later (the
  // console's own) are called before earlier ones.
  SetConsoleCtrlHandler(removeOnConsoleEnd, FALSE);
  SetConsoleCtrlHandler(removeOnConsoleEnd, TRUE);
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::mayReplace(const char* target) {
  std::wstring wideTarget;
  if (!systemPath(target, wideTarget)) return false;
  const DWORD present = GetFileAttributesW(wideTarget.c_str());
  // A link is replaced as itself; a directory, or a file that is read-only,
  // is not replaced.
  if (present == INVALID_FILE_ATTRIBUTES || (present & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  if (present & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    setCurrentError(kErrorAccessDenied);
    return false;
  }
  return true;
}

bool ReplacementFile::create(const char* target) {
  discard();
  if (!hostPath(target, target_) || !mayReplace(target)) return false;
  // A Ctrl-C that comes while the file is made waits until it is armed.
  InterlockedCompareExchange(&removalState, kBusy, kNothingArmed);
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring widePath;
  for (int round = 0; handle == INVALID_HANDLE_VALUE && round < 100; ++round) {
    path_ = replacementName(target_, round);
    if (!systemPath(path_.c_str(), widePath)) break;
    // DELETE: a Ctrl-C marks the file for deletion through this handle.
    handle = CreateFileW(widePath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    setErrorFromSystem();
    path_.clear();
    releaseRemoval();
    return false;
  }
  armRemoval(handle);
  stream_ = streamOver(handle, "wb");
  if (stream_ == nullptr) {
    discard();
    return false;
  }
  setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool ReplacementFile::commit() {
  if (!claimRemoval()) {
    // A Ctrl-C or a closing console took the file away: the program ends.
    setCurrentError(kErrorAccessDenied);
    closeAndDelete();
    return false;
  }
  // The new file takes the target's place in one step, before its handle
  // closes; a file that cannot is deleted through that handle.
  std::wstring to;
  if (fflush(stream_) != 0) {
    setErrorFromErrno();
  } else if (systemPath(target_.c_str(), to)) {
    if (placeOpenFile(streamHandle(stream_), to)) {
      fclose(stream_);
      stream_ = nullptr;
      path_.clear();
      releaseRemoval();
      return true;
    }
    setErrorFromSystem();
  }
  closeAndDelete();
  releaseRemoval();
  return false;
}

void ReplacementFile::discard() {
  const bool claimed = claimRemoval();
  // Marked for deletion already, the file goes as the program ends.
  closeAndDelete();
  if (claimed) releaseRemoval();
}

void ReplacementFile::closeAndDelete() {
  // Marked through its handle, the file goes as the handle closes, whoever
  // would open it then; by name only where the system could not mark it.
  const bool marked = stream_ != nullptr && markForDeletion(streamHandle(stream_));
  if (stream_ != nullptr) fclose(stream_);
  stream_ = nullptr;
  if (!path_.empty() && !marked) {
    std::wstring path;
    if (systemPath(path_.c_str(), path)) DeleteFileW(path.c_str());
  }
  path_.clear();
}

// ---------------------------------------------------------------- copies

CopyStop copyBetweenFiles(FILE* from, int64_t fromOffset, FILE* to, int64_t toOffset,
                          uint64_t length, char* buffer, size_t bufferSize, uint64_t largestPiece,
                          uint64_t& copied, CopyProgress* progress) {
  const HANDLE in = streamHandle(from);
  const HANDLE out = streamHandle(to);
  copied = 0;
  while (copied < length) {
    const DWORD want = static_cast<DWORD>(std::min<uint64_t>({length - copied, bufferSize, largestPiece, 1u << 30}));
    OVERLAPPED readAt = {};
    const uint64_t inAt = static_cast<uint64_t>(fromOffset) + copied;
    readAt.Offset = static_cast<DWORD>(inAt);
    readAt.OffsetHigh = static_cast<DWORD>(inAt >> 32);
    DWORD got = 0;
    if (!ReadFile(in, buffer, want, &got, &readAt)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return CopyStop::kSourceEnded;
      setErrorFromSystem();
      return CopyStop::kReadFailed;
    }
    if (got == 0) return CopyStop::kSourceEnded;
    for (DWORD done = 0; done < got;) {
      OVERLAPPED writeAt = {};
      const uint64_t outAt = static_cast<uint64_t>(toOffset) + copied;
      writeAt.Offset = static_cast<DWORD>(outAt);
      writeAt.OffsetHigh = static_cast<DWORD>(outAt >> 32);
      DWORD put = 0;
      if (!WriteFile(out, buffer + done, got - done, &put, &writeAt) || put == 0) {
        if (put == 0 && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_DISK_FULL);
        setErrorFromSystem();
        if (progress != nullptr && done > 0) {
          progress->moved(buffer, done);
          progress->copied(copied);
        }
        return CopyStop::kWriteFailed;
      }
      done += put;
      copied += put;
    }
    if (progress != nullptr) {
      progress->moved(buffer, got);
      progress->copied(copied);
    }
  }
  return CopyStop::kComplete;
}

bool setFileLength(FILE* stream, uint64_t length) {
  fflush(stream);
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(streamHandle(stream), FileEndOfFileInfo, &end, sizeof end)) {
    setErrorFromSystem();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- dates

bool setLastWriteTime(FILE* stream, const struct tm& local) {
  struct tm asked = local;
  const __time64_t when = _mktime64(&asked);
  if (when == -1) {
    setCurrentError(44);
    return false;
  }
  // 100-nanosecond steps since 1601-01-01.
  const uint64_t steps = (static_cast<uint64_t>(when) + 11644473600ull) * 10000000ull;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(steps);
  written.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  fflush(stream);
  if (!SetFileTime(streamHandle(stream), nullptr, nullptr, &written)) {
    setErrorFromSystem();
    return false;
  }
  return true;
}
