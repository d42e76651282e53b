// File specifications, attribute lists and the recursive file search.
#include "file_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "letter_case.h"

namespace {

const char kTooManyFilenames[] = "Too many filenames; try without -s, or lower down the tree.\n";

uint16_t attributeBit(char letter) {
  switch (letter | 0x20) {
    case 'n': return kAttrN;
    case 'd': return kAttrDirectory;
    case 'v': return kAttrVolume;
    case 'r': return kAttrReadOnly;
    case 'a': return kAttrArchive;
    case 's': return kAttrSystem;
    case 'h': return kAttrHidden;
    default: return 0;
  }
}

void foldToLowerCase(char* text) {
  for (char* c = text; *c != '\0'; ++c) {
    *c = foldCase(*c);
  }
}

// A host name holding a backslash cannot be named through a path, where the
// backslash separates directories: "a\\b" would reach the entry b inside a,
// another file than the one found. Searches pass over such names.
bool nameable(const char* name) { return strchr(name, '\\') == nullptr; }

// What goes between `path` and a name found under it. A name found in the
// current directory that begins like a drive ("c:x") would be read as that
// drive's path (a directory named "c:" as the root), so it is named relative
// to the current directory instead.
const char* nameLead(const std::string& path, const char* name) {
  const bool looksLikeDrive = isAsciiLetter(name[0]) && name[1] == ':';
  return path.empty() && looksLikeDrive ? ".\\" : "";
}

}  // namespace

FileSpec::FileSpec(const char* operand, char driveSeparator, const char* directorySeparators) {
  const char* rest = operand;
  // A drive is a letter and the separator at the start, the only drives the
  // host's paths know. Elsewhere the separator is part of a host name
  // ("sub/c:x", ".\c:x"), which a drive split would cut in two.
  const bool startsWithDrive = driveSeparator != '\0' && isAsciiLetter(operand[0]) && operand[1] == driveSeparator;
  const char* driveEnd = startsWithDrive ? operand + 1 : nullptr;
  if (driveEnd != nullptr) {
    drive.assign(operand, driveEnd + 1);
    rest = driveEnd + 1;
    flags |= hasDrive;
  }
  const char* lastSeparator = nullptr;
  for (const char* p = rest; *p != '\0'; ++p) {
    if (strchr(directorySeparators, *p) != nullptr) lastSeparator = p;
  }
  if (lastSeparator != nullptr) {
    directory.assign(rest, lastSeparator + 1);
    rest = lastSeparator + 1;
    flags |= hasDirectory;
  }
  name = rest;
  if (!name.empty()) flags |= hasName;
  if (name.find_first_of("?*[{") != std::string::npos) flags |= hasWildcards;
}

std::string FileSpec::fullName() const { return drive + directory + name; }

const char* readAttributeList(const char* list, char switchChar, AttributeMask& mask, char* bad) {
  if (*list == '\0') {
    mask.include |= kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
    return list;
  }
  const char* p = list;
  while (*p != '\0' && *p != switchChar) {
    uint16_t* set = &mask.require;
    if (*p == '+') {
      set = &mask.include;
      ++p;
    } else if (*p == '-') {
      set = &mask.exclude;
      ++p;
    }
    const uint16_t bit = attributeBit(*p);
    if (bit == 0) {
      if (bad != nullptr) *bad = *p;
      return nullptr;
    }
    *set |= bit;
    ++p;
  }
  return p;
}

FileSearch::FileSearch(const FileSpec& spec, int16_t recursive, int16_t lowerCase)
    : prefix(spec.drive + spec.directory),
      pattern(spec.name.c_str()),
      recursive(recursive),
      lowerCase(lowerCase) {}

int16_t FileSearch::processEntry(const char*, const char*, const char*, int, const FindEntry&) { return 0; }

int FileSearch::search(const char* subdirectory) {
  std::string path;
  std::string shownSubdirectory;
  try {
    shownSubdirectory = subdirectory;
    path = prefix + subdirectory;
    path.reserve(path.size() + std::max<size_t>(strlen(pattern.searchForm()), 3));
  } catch (const std::bad_alloc&) {
    fputs(kTooManyFilenames, stderr);
    return -1;
  }
  const size_t directoryLength = path.size();
  int result = 0;
  FindEntry entry;
  int handle;

  // Every subdirectory first, whatever the pattern and the filters say.
  if (recursive) {
    path += "*.*";
    if (findFirst(path.c_str(), mask.include | kAttrDirectory | kFindDirectoriesOnly, handle, entry) == 0) {
      path.resize(directoryLength);
      do {
        if (!(entry.attributes & kAttrDirectory) || isDotOrDotDot(entry.name) || !nameable(entry.name)) continue;
        // Descend by the name as the host stores it: the host tells letter
        // cases apart, so a lower-cased name could be another directory.
        int inner;
        try {
          inner = search((std::string(subdirectory) + nameLead(path, entry.name) + entry.name + '\\').c_str());
        } catch (const std::bad_alloc&) {
          inner = -1;
        }
        if (inner != 0) result = inner;
      } while (result >= 0 && findNext(handle, entry) == 0);
      findClose(handle);
    }
    path.resize(directoryLength);
  }
  if (result < 0) return result;

  // Then the directory's own entries, in the order the system gives them.
  // Lower-cased names are reported with the subdirectory path lower-cased
  // too, while the full path keeps the names as the host stores them.
  if (lowerCase) foldToLowerCase(shownSubdirectory.data());
  path += pattern.searchForm();
  uint16_t endCode;
  if (findFirst(path.c_str(), mask.include, handle, entry) != 0) {
    endCode = currentError();
  } else {
    path.resize(directoryLength);
    for (int found = 0; found == 0; found = findNext(handle, entry)) {
      ++scanned;
      // Folding the name changes no match (letters match in either case);
      // it happens after the path is made, so that the path names the entry
      // as the host stores it.
      const bool taken = pattern.matches(entry.name) && (entry.attributes & mask.exclude) == 0 &&
                         (entry.attributes & mask.require) == mask.require &&
                         !(recursive && isDotOrDotDot(entry.name)) && nameable(entry.name);
      if (!taken) continue;
      std::string fullPath;
      try {
        fullPath = path + nameLead(path, entry.name) + entry.name;
      } catch (const std::bad_alloc&) {
        findClose(handle);
        return -1;
      }
      if (lowerCase) foldToLowerCase(entry.name);
      ++matched;
      const int width = 16 * (static_cast<int>(fullPath.size()) / 16 + 1);
      if (processEntry(prefix.c_str(), shownSubdirectory.c_str(), fullPath.c_str(), width, entry) != 0) ++processed;
      if (result == 0) result = 1;
    }
    endCode = currentError();
    findClose(handle);
  }
  if (result == 0) setCurrentError(endCode);
  return result;
}
