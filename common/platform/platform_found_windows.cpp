// The host layer's operations on entries a walk found, on Windows: each is
// opened relative to the handle of the directory that holds it and as
// itself, never through a reparse point, so a name swapped for a link or a
// junction after the search cannot redirect the operation elsewhere.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isReparsePoint(HANDLE handle, FILE_BASIC_INFO& basic) {
  return GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
         (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Writes zeros over the bytes [from, to) of the file.
bool writeZeros(HANDLE file, int64_t from, int64_t to) {
  static const char zeros[65536] = {};
  int64_t done = from;
  while (done < to) {
    const DWORD chunk = static_cast<DWORD>(std::min<int64_t>(to - done, sizeof zeros));
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(done);
    at.OffsetHigh = static_cast<DWORD>(done >> 32);
    DWORD written = 0;
    if (!WriteFile(file, zeros, chunk, &written, &at)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

// Writes zeros over every byte of data the file holds, `length` bytes long.
// The ranges of a sparse file that hold no data stay so: filling them would
// take room the disk may not have. Where the file system does not tell its
// ranges, the whole length is written.
bool zeroData(HANDLE file, int64_t length) {
  FILE_ALLOCATED_RANGE_BUFFER query;
  query.FileOffset.QuadPart = 0;
  query.Length.QuadPart = length;
  std::vector<FILE_ALLOCATED_RANGE_BUFFER> ranges(64);
  for (;;) {
    DWORD bytes = 0;
    const BOOL complete = DeviceIoControl(file, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, ranges.data(),
                                          static_cast<DWORD>(ranges.size() * sizeof ranges[0]), &bytes, nullptr);
    if (!complete && GetLastError() != ERROR_MORE_DATA) {
      // The file system keeps no ranges (not sparse-capable): all of it.
      return query.FileOffset.QuadPart == 0 && writeZeros(file, 0, length);
    }
    const size_t count = bytes / sizeof ranges[0];
    for (size_t i = 0; i < count; ++i) {
      const int64_t from = ranges[i].FileOffset.QuadPart;
      const int64_t to = std::min<int64_t>(from + ranges[i].Length.QuadPart, length);
      if (from < to && !writeZeros(file, from, to)) return false;
    }
    if (complete || count == 0) return true;
    const FILE_ALLOCATED_RANGE_BUFFER& last = ranges[count - 1];
    query.FileOffset.QuadPart = last.FileOffset.QuadPart + last.Length.QuadPart;
    query.Length.QuadPart = length - query.FileOffset.QuadPart;
    if (query.Length.QuadPart <= 0) return true;
  }
}

}  // namespace

int deleteFoundEntry(DirectoryHandle directory, const char* name, bool isDirectory) {
  const HANDLE entry = openRelative(directory.native, wideFromUtf8(name).c_str(),
                                    DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                    isDirectory ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
  if (entry == INVALID_HANDLE_VALUE) {
    // An entry that is no longer of the kind found is not ours to remove.
    if (currentError() == kErrorPathNotFound || currentError() == kErrorFileNotFound) return -1;
    setCurrentError(currentError() == 32 ? uint16_t{32} : uint16_t{kErrorAccessDenied});
    return -1;
  }
  // The entry goes when its last handle closes; a read-only file or a
  // directory that is not empty is refused here.
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool marked = SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
  if (!marked) setErrorFromSystem();
  CloseHandle(entry);
  return marked ? 0 : -1;
}

int checkFoundEntryDeletable(DirectoryHandle directory, const char* name) {
  // The system says by granting the right to delete, without deleting.
  const HANDLE entry = openRelative(directory.native, wideFromUtf8(name).c_str(),
                                    DELETE | FILE_READ_ATTRIBUTES, kShareAll, 0);
  if (entry == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(entry);
  return 0;
}

int setFoundAttributes(DirectoryHandle directory, const char* name, uint16_t attributes) {
  const HANDLE entry = openRelative(directory.native, wideFromUtf8(name).c_str(),
                                    FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, 0);
  if (entry == INVALID_HANDLE_VALUE) return -1;
  FILE_BASIC_INFO basic = {};
  int result = 0;
  if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic)) {
    result = setErrorFromSystem();
  } else {
    // A reparse point keeps its own attributes; its target is not touched.
    basic.FileAttributes = systemAttributesWith(basic.FileAttributes, attributes) |
                           (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    if (!SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)) result = setErrorFromSystem();
  }
  CloseHandle(entry);
  return result;
}

int zeroFoundFile(DirectoryHandle directory, const char* name) {
  // Others may neither read nor write while the zeros go in (32 when another
  // program holds the file). Opened as itself: a reparse point is not
  // followed, and is left alone.
  const HANDLE file = openRelative(directory.native, wideFromUtf8(name).c_str(),
                                   GENERIC_READ | GENERIC_WRITE, 0, FILE_NON_DIRECTORY_FILE);
  if (file == INVALID_HANDLE_VALUE) return -1;
  FILE_BASIC_INFO basic;
  if (isReparsePoint(file, basic)) {
    CloseHandle(file);
    return 1;
  }
  int result = 0;
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    setCurrentError(kErrorAccessDenied);
    result = -1;
  } else if (!GetFileSizeEx(file, &size) || !zeroData(file, size.QuadPart) || !FlushFileBuffers(file)) {
    result = setErrorFromSystem();
  }
  CloseHandle(file);
  return result;
}
