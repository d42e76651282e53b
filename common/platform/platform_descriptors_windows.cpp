// The standard descriptors of a program started with one of them missing,
// on Windows: each is held on the NUL device.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <fcntl.h>
#include <io.h>

#include "platform/platform_descriptors.h"

void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2) continue;
    // Opened for the other direction, so that a write to a missing output
    // still fails.
    const int hold = _wopen(L"NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (hold < 0) continue;
    if (hold != fd) {
      _dup2(hold, fd);
      _close(hold);
    }
  }
}
