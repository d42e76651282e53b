// Linux side of platform_console.h.
#include "platform_console.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform.h"
#include "terminal.h"

// Writes until every byte is out, resuming after a partial write or an interrupting signal. Any
// other failure, or a write of zero bytes, drops the rest without a report, and without a console
// descriptor nothing is written.
void consoleWriteRaw(const char* bytes, size_t length) {
  int fd = consoleDescriptor();
  if (fd < 0) return;
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

bool consoleUsesUtf8() {
  // Starts at -1 and is set to 1 or 0 by the first call, so a later change of locale is not seen.
  static int utf8 = -1;
  if (utf8 < 0) {
    // The empty name takes LC_CTYPE from the environment, not from setlocale.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    utf8 = locale != nullptr && strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0 ? 1 : 0;
    if (locale != nullptr) freelocale(locale);
  }
  return utf8 == 1;
}

bool consoleMapsLineFeed() {
  struct termios mode;
  int fd = consoleDescriptor();
  // When there is no console or its mode cannot be read, the answer is true.
  if (fd < 0 || tcgetattr(fd, &mode) != 0) return true;
  return (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0;
}

bool streamIsRegularFile(FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

long readAvailable(FILE* stream, char* buffer, size_t size) {
  int fd = fileno(stream);
  for (;;) {
    ssize_t count = read(fd, buffer, size);
    // A count of 0 means end of input, and short counts are returned as they are.
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    return setErrorFromErrno();
  }
}
