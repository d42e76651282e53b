// Linux side of platform_descriptors.h.
#include "platform/platform_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Opens a hold for `fd` and moves it to that number. open() gives the lowest
// free number, which is `fd` when the lower ones are open, as they are by
// the time a higher one is held.
void hold(int fd) {
  // Standard input is held write-only, the outputs read-only: a read of the
  // one and a write to the others fail with EBADF, as on a closed descriptor.
  const int mode = fd == 0 ? O_WRONLY : O_RDONLY;
  int held = open("/dev/null", mode | O_NOCTTY);
  // Without /dev/null (a bare chroot) the root directory holds the place:
  // it cannot be written, and as input it gives EISDIR.
  if (held < 0) held = open("/", O_RDONLY | O_DIRECTORY);
  if (held < 0 || held == fd) return;
  dup2(held, fd);
  close(held);
}

}  // namespace

void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (!isOpen(fd)) hold(fd);
  }
}
