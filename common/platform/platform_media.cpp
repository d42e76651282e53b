/*
 * Packs an open file's modification time into a DOS date and time, and ignores SIGXFSZ so that
 * writes past the file-size limit fail instead of ending the process.
 */
#include "platform/platform_media.h"

#include <sys/stat.h>

#include <csignal>

#include "platform/platform.h"

bool lastWriteStamp(FILE* stream, uint16_t& date, uint16_t& time) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    setErrorFromErrno();
    return false;
  }
  packDosDateTime(status.st_mtime, date, time);
  return true;
}

void treatFileSizeLimitAsFull() { signal(SIGXFSZ, SIG_IGN); }
