// The clock chip's CMOS RAM on Windows: a saved image file only. The system
// gives user programs no access to I/O ports, so the chip itself is never
// reached; without an image the report says so.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <cstdlib>

#include "platform/platform_cmos.h"

namespace {

CmosReadError imageFailure(CmosFailure kind, const std::string& path, int error = 0) {
  CmosReadError failure;
  failure.failure = kind;
  failure.imagePath = path;
  failure.error = error;
  return failure;
}

CmosReadError portsMissing() {
  CmosReadError failure;
  failure.failure = CmosFailure::kPortsUnusable;
  failure.portsReason = "Windows gives programs no access to the chip's I/O ports";
  return failure;
}

// The ports of a machine whose system keeps them from user programs.
class NoCmosPorts : public CmosPorts {
 public:
  bool writePort(uint16_t, uint8_t, CmosReadError& failure) override {
    failure = portsMissing();
    return false;
  }
  bool readPort(uint16_t, uint8_t&, CmosReadError& failure) override {
    failure = portsMissing();
    return false;
  }
};

// The system's error as the C library's number, for the report's text.
int errnoOfSystemError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return EACCES;
    default: return EIO;
  }
}

}  // namespace

CmosPorts& machineCmosPorts() {
  static NoCmosPorts ports;
  return ports;
}

bool readCmosImageFile(const char* path, CmosImage& image, CmosReadError& failure) {
  const HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = imageFailure(CmosFailure::kImageUnreadable, path, errnoOfSystemError(GetLastError()));
    return false;
  }
  FILE_BASIC_INFO basic;
  if (GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    failure = imageFailure(CmosFailure::kImageNotRegular, path);
    return false;
  }
  DWORD have = 0;
  while (have < kCmosImageSize) {
    DWORD got = 0;
    if (!ReadFile(file, image.bytes.data() + have, static_cast<DWORD>(kCmosImageSize - have), &got, nullptr)) {
      failure = imageFailure(CmosFailure::kImageUnreadable, path, errnoOfSystemError(GetLastError()));
      CloseHandle(file);
      return false;
    }
    if (got == 0) break;
    have += got;
  }
  CloseHandle(file);
  if (have < kCmosImageSize) {
    failure = imageFailure(CmosFailure::kImageTooShort, path);
    failure.imageBytes = have;
    return false;
  }
  return true;
}
