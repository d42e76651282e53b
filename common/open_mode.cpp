// Reading openShared's mode.
#include "open_mode.h"

#include <cstring>
#include <string>

bool parseOpenMode(const char* modeAndSharing, OpenMode& mode) {
  const char* comma = strchr(modeAndSharing, ',');
  // The access part runs up to the first comma, or is the whole text without one: "r+b,drw" gives
  // "r+b".
  const std::string access(modeAndSharing, comma ? comma - modeAndSharing : strlen(modeAndSharing));
  if (access.empty() || strchr("rwa", access[0]) == nullptr) return false;
  mode.kind = access[0];
  // '+', 'x' and 'n' count wherever they stand; 'b' and any other character are passed over.
  mode.update = access.find('+') != std::string::npos;
  mode.createOnly = access.find('x') != std::string::npos;
  mode.regularOnly = access.find('n') != std::string::npos;
  // Without a comma the sharing is deny-none; "rb," leaves an empty part that no branch takes, so
  // it fails.
  const std::string sharing = comma ? comma + 1 : "dno";
  if (sharing == "drw") {
    mode.sharing = Sharing::kDenyReadWrite;
  } else if (sharing == "drd") {
    mode.sharing = Sharing::kDenyRead;
  } else if (sharing == "dwr") {
    mode.sharing = Sharing::kDenyWrite;
  } else if (sharing == "dno") {
    mode.sharing = Sharing::kDenyNone;
  } else {
    return false;
  }
  return true;
}
