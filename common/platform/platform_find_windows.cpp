// The host layer's reading of a directory and the directories a tree walk
// holds open, on Windows (the DOS directory search and the walk's chain on
// top of them are in common/): each directory is read through its handle,
// and every directory below the start of a walk is opened relative to the
// handle of the one above, never through a reparse point (a symbolic link or
// junction is reported as itself).
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "directory_entry.h"
#include "platform/platform.h"

using PackedDateMemo = DirectoryListing::PackedDate;

namespace {

// Room for a reading of the directory's entries at a time.
constexpr size_t kListingBuffer = 64 * 1024;

// One reading's state: the entries the system gave in the last call, and
// where the next one starts.
struct ListingState {
  HANDLE directory = INVALID_HANDLE_VALUE;
  alignas(LONGLONG) unsigned char buffer[kListingBuffer];
  size_t next = 0;       // offset of the next entry in buffer, or kNone
  bool filled = false;   // buffer holds a reading
  bool ended = false;    // the system has no more entries
  bool restart = true;   // the first call starts from the directory's beginning
  FILE_ID_BOTH_DIR_INFO* current = nullptr;
  static constexpr size_t kNone = static_cast<size_t>(-1);
};

// Everything of `entry` but its name, from what the directory itself tells:
// on Windows a directory's reading carries each entry's sizes, times and
// attributes, so no entry needs a call of its own. A directory's size is 0.
void fillFromDirectory(const FILE_ID_BOTH_DIR_INFO& found, FindEntry& entry, PackedDateMemo (&memo)[3]) {
  const time_t written = timeFromFileTime(found.LastWriteTime);
  const time_t created = timeFromFileTime(found.CreationTime);
  const time_t accessed = timeFromFileTime(found.LastAccessTime);
  packEntryDates(entry, written, created, accessed, memo);
  entry.attributes = attributesFromSystem(found.FileAttributes);
  const bool directory = (entry.attributes & kAttrDirectory) != 0;
  entry.size = directory ? 0 : static_cast<uint64_t>(found.EndOfFile.QuadPart);
  entry.allocSize = directory ? 0 : static_cast<uint64_t>(found.AllocationSize.QuadPart);
}

// The next entry the system gives for the reading, or null at the end; false
// with the current error number when the directory could not be read on.
bool nextSystemEntry(ListingState& state, FILE_ID_BOTH_DIR_INFO*& found) {
  for (;;) {
    if (state.filled && state.next != ListingState::kNone) {
      found = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(state.buffer + state.next);
      state.next = found->NextEntryOffset == 0 ? ListingState::kNone : state.next + found->NextEntryOffset;
      return true;
    }
    if (state.ended) {
      found = nullptr;
      return true;
    }
    const FILE_INFO_BY_HANDLE_CLASS kind = state.restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    state.restart = false;
    if (!GetFileInformationByHandleEx(state.directory, kind, state.buffer, sizeof state.buffer)) {
      if (GetLastError() == ERROR_NO_MORE_FILES) {
        state.ended = true;
        continue;
      }
      setErrorFromSystem();
      return false;
    }
    state.filled = true;
    state.next = 0;
  }
}

// Opens a directory by path for reading its entries; a missing one, or a
// file where a directory belongs, is a path not found.
HANDLE openDirectoryByPath(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    setCurrentError(error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME
                        ? uint16_t{kErrorPathNotFound}
                        : errorCodeFromSystem(error));
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    setCurrentError(kErrorPathNotFound);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Opens the directory above `directory`: the system opens no ".." relative
// to a handle, so the way goes through the directory's present full path.
HANDLE openParent(HANDLE directory, ACCESS_MASK access) {
  wchar_t path[32768];
  const DWORD length = GetFinalPathNameByHandleW(directory, path, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) {
    setErrorFromSystem();
    return INVALID_HANDLE_VALUE;
  }
  std::wstring parent(path, length);
  // "\\?\Z:\a\b" goes up to "\\?\Z:\a", "\\?\Z:\a" to the root "\\?\Z:\",
  // which is its own parent.
  if (parent.back() != L'\\') {
    parent.resize(parent.rfind(L'\\'));
    if (parent.back() == L':') parent += L'\\';
  }
  const HANDLE handle = CreateFileW(parent.c_str(), access | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) setErrorFromSystem();
  return handle;
}

}  // namespace

// ---------------------------------------------------------------- one directory's reading

void DirectoryListing::close() {
  ListingState* state = static_cast<ListingState*>(directory_);
  if (state != nullptr) {
    CloseHandle(state->directory);
    delete state;
  }
  directory_ = nullptr;
}

int DirectoryListing::open(DirectoryHandle directory, const char* form, uint16_t include) {
  close();
  // A reading of its own: a handle of the same directory, so that the
  // chain's handle keeps no position.
  const HANDLE handle = openRelative(directory.native, L"", FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_DIRECTORY_FILE);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  ListingState* state = new ListingState;
  state->directory = handle;
  directory_ = state;
  startReading(form, include);
  return 0;
}

int DirectoryListing::next(FindEntry& entry) {
  ListingState* state = static_cast<ListingState*>(directory_);
  examined_ = false;
  if (state == nullptr) return 0;
  state->current = nullptr;
  if (nextDotEntry(entry)) return 1;
  for (;;) {
    FILE_ID_BOTH_DIR_INFO* found = nullptr;
    if (!nextSystemEntry(*state, found)) return -1;
    if (found == nullptr) {
      close();
      return 0;
    }
    const std::string name = utf8FromWide(found->FileName, found->FileNameLength / sizeof(wchar_t));
    if (!formTakes(name.c_str())) continue;
    if (!searchIncludes(include_, attributesFromSystem(found->FileAttributes))) continue;
    setEntryName(entry, name);
    fillFromDirectory(*found, entry, lastDates_);
    state->current = found;
    examined_ = true;
    return 1;
  }
}

int DirectoryListing::examine(FindEntry& entry) {
  if (examined_) return 0;
  // "." and "..": the directory's own data.
  ListingState* state = static_cast<ListingState*>(directory_);
  if (state == nullptr) {
    setCurrentError(kErrorFileNotFound);
    return -1;
  }
  const HANDLE handle = entry.name[1] == '\0'
                           ? openRelative(state->directory, L"", FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0)
                           : openParent(state->directory, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  FILE_BASIC_INFO basic;
  const bool known = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(handle);
  if (!known) return setErrorFromSystem();
  FILE_ID_BOTH_DIR_INFO found = {};
  found.CreationTime = basic.CreationTime;
  found.LastAccessTime = basic.LastAccessTime;
  found.LastWriteTime = basic.LastWriteTime;
  found.FileAttributes = basic.FileAttributes;
  fillFromDirectory(found, entry, lastDates_);
  examined_ = true;
  return 0;
}

// ---------------------------------------------------------------- open directories

bool openDirectory(const char* path, DirectoryHandle& opened) {
  std::wstring system;
  if (!systemPath(path[0] == '\0' ? "." : path, system)) return false;
  const HANDLE handle = openDirectoryByPath(system);
  if (handle == INVALID_HANDLE_VALUE) return false;
  opened.native = handle;
  return true;
}

bool openSubdirectory(DirectoryHandle directory, const char* name, DirectoryHandle& opened) {
  const HANDLE handle = openRelative(directory.native, wideFromUtf8(name).c_str(),
                                     FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_DIRECTORY_FILE);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A name that became a reparse point is no longer the directory found.
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    setCurrentError(kErrorPathNotFound);
    return false;
  }
  opened.native = handle;
  return true;
}

bool openParentDirectory(DirectoryHandle directory, DirectoryHandle& opened) {
  const HANDLE handle = openParent(directory.native, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE);
  if (handle == INVALID_HANDLE_VALUE) return false;
  opened.native = handle;
  return true;
}

bool identifyDirectory(DirectoryHandle directory, DirectoryIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(directory.native, &information)) return false;
  identity.volume = information.dwVolumeSerialNumber;
  identity.node = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

void closeDirectory(DirectoryHandle directory) {
  if (directory.native != nullptr) CloseHandle(directory.native);
}
