// Linux side of platform_console.h.
#include "platform/platform_console.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/terminal.h"

bool consoleMapsLineFeed() {
  struct termios mode;
  int fd = consoleDescriptor();
  // With no console or unreadable modes the answer is true, the usual mapping.
  if (fd < 0 || tcgetattr(fd, &mode) != 0) return true;
  // ONLCR takes effect only while OPOST, output processing, is on, so both must be set.
  return (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0;
}

bool streamIsRegularFile(FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

long readAvailable(FILE* stream, char* buffer, size_t size) {
  int fd = fileno(stream);
  for (;;) {
    // EINTR retries the read; any other error is passed to setErrorFromErrno, whose value is
    // returned.
    ssize_t count = read(fd, buffer, size);
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    return setErrorFromErrno();
  }
}
