// The DOS directory search (findFirst, findNext, findClose) on any host: a
// table of open searches, each one reading of a directory through the host's
// DirectoryListing.
#include <string>

#include "directory_chain.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxSearches = 128;

struct OpenSearch {
  bool open = false;
  DirectoryListing listing;
};

OpenSearch searches[kMaxSearches];

// The first entry from `listing` whose data are known; false at the end (a
// reading that failed ends the search as its end would).
bool nextExamined(DirectoryListing& listing, FindEntry& entry) {
  while (listing.next(entry) == 1) {
    if (listing.examine(entry) == 0) return true;
  }
  return false;
}

OpenSearch* openSearch(int handle) {
  if (handle < 0 || handle >= kMaxSearches || !searches[handle].open) return nullptr;
  return &searches[handle];
}

// The directory part of a search path (up to its last separator, either
// kind, or its drive) and the search form behind it: "a/b/*.c" is "a/" and
// "*.c", "D:*.c" is "D:." and "*.c", "*.c" is "." and "*.c".
void splitSearchPath(const std::string& path, std::string& directory, std::string& form) {
  const size_t separator = path.find_last_of("/\\");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (separator != std::string::npos) {
    directory = path.substr(0, separator + 1);
    form = path.substr(separator + 1);
  } else if (drive) {
    directory = path.substr(0, 2) + ".";
    form = path.substr(2);
  } else {
    directory = ".";
    form = path;
  }
}

}  // namespace

int findFirst(const char* pathAndPattern, uint16_t include, int& handle, FindEntry& entry) {
  std::string directory;
  std::string form;
  splitSearchPath(pathAndPattern, directory, form);

  int slot = 0;
  while (slot < kMaxSearches && searches[slot].open) ++slot;
  if (slot == kMaxSearches) {
    setCurrentError(kErrorTooManySearches);
    return -1;
  }
  // The reading keeps a hold of its own on the directory.
  DirectoryChain chain;
  if (chain.start(directory.c_str()) != 0) return -1;
  OpenSearch& search = searches[slot];
  if (search.listing.open(chain.current(), form.c_str(), include) != 0) return -1;
  search.open = true;
  if (!nextExamined(search.listing, entry)) {
    search.listing.close();
    search.open = false;
    setCurrentError(kErrorFileNotFound);
    return -1;
  }
  handle = slot;
  return 0;
}

int findNext(int handle, FindEntry& entry) {
  OpenSearch* search = openSearch(handle);
  if (search == nullptr) {
    setCurrentError(kErrorSearchNotOpen);
    return -1;
  }
  if (!nextExamined(search->listing, entry)) {
    setCurrentError(kErrorNoMoreFiles);
    return -1;
  }
  return 0;
}

int findClose(int handle) {
  OpenSearch* search = openSearch(handle);
  if (search == nullptr) {
    setCurrentError(kErrorSearchNotOpen);
    return -1;
  }
  search->listing.close();
  search->open = false;
  return 0;
}
