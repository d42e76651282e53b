// The host layer's copies on Windows: the system has no copy between two
// open handles that keeps each one's position, so the caller's own reading
// and writing moves every byte.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include "platform/platform_copy.h"

uint64_t copyRest(FILE*, FILE*, uint64_t) { return 0; }

bool streamsShareRegularFile(FILE* input, FILE* output) {
  BY_HANDLE_FILE_INFORMATION in;
  BY_HANDLE_FILE_INFORMATION out;
  const HANDLE inHandle = streamHandle(input);
  if (GetFileType(inHandle) != FILE_TYPE_DISK || !GetFileInformationByHandle(inHandle, &in) ||
      !GetFileInformationByHandle(streamHandle(output), &out)) {
    return false;
  }
  return !(in.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
         in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow;
}
