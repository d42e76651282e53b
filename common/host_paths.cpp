// Paths as the user wrote them, turned into the host's own, the same way on
// every host: a leading "X:" names a drive (the letter in any case), and '\'
// and '/' both separate directories. The host only says what a drive letter
// leads to on it, which character its own paths separate with, and whether
// an entry exists. And paths to be shown, written with that character.
#include <algorithm>
#include <string>

#include "letter_case.h"
#include "platform/platform.h"

namespace {

// The drive letter that `path` begins with ("X:"), upper-cased; 0 when it
// names no drive.
char driveLetterOf(const char* path) {
  if (path[0] == '\0' || path[1] != ':' || !isAsciiLetter(path[0])) return 0;
  return static_cast<char>(path[0] & ~0x20);
}

}  // namespace

bool hostPath(const char* path, std::string& host) {
  host.clear();
  const char* rest = path;
  if (const char letter = driveLetterOf(path); letter != 0) {
    if (!appendDriveRoot(letter, path, host)) {
      setCurrentError(kErrorNoDriver);
      return false;
    }
    rest = path + 2;
  }
  const char separator = hostSeparator();
  for (const char* p = rest; *p != '\0'; ++p) host += (*p == '\\' || *p == '/') ? separator : *p;
  return true;
}

void useHostSeparator(std::string& path) {
  if (hostSeparator() != '\\') return;
  std::replace(path.begin(), path.end(), '/', '\\');
}

bool namesHostPath(const char* argument) {
  if (argument[0] != '/') return false;
  // As every other path, '\' separates directories here too.
  std::string path;
  if (!hostPath(argument, path)) return false;
  if (hostEntryExists(path.c_str())) return true;
  const size_t lastSeparator = path.rfind(hostSeparator());
  if (lastSeparator == 0 || lastSeparator == std::string::npos) return false;
  return hostEntryExists(path.substr(0, lastSeparator).c_str());
}
