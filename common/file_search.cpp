// File specifications, attribute lists and the recursive file search.
#include "file_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "command_line.h"
#include "exit_status.h"
#include "letter_case.h"
#include "prompts.h"
#include "search_form.h"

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

// What goes between `path` and a name found under it. A name found in the
// current directory that begins like a drive ("c:x") would be read as that
// drive's path (a directory named "c:" as the root), so it is named relative
// to the current directory instead ("./c:x", with the host's separator).
const char* nameLead(const std::string& path, const char* name) {
  static const char currentDirectory[] = {'.', hostSeparator(), '\0'};
  const bool looksLikeDrive = isAsciiLetter(name[0]) && name[1] == ':';
  return path.empty() && looksLikeDrive ? currentDirectory : "";
}

// The entry attributes that the directory tells without a status call: all
// but the read-only bit.
constexpr uint16_t kKnownBeforeStatus = static_cast<uint16_t>(~kAttrReadOnly);

bool attributesTaken(uint16_t attributes, const AttributeMask& mask, uint16_t known) {
  return (attributes & mask.exclude & known) == 0 && (attributes & mask.require & known) == (mask.require & known);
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
  if (!WildPattern::isLiteralName(name.c_str())) flags |= hasWildcards;
}

std::string FileSpec::fullName() const { return drive + directory + name; }

bool FileSpec::namesDirectory() const {
  if (name.empty()) return (flags & (hasDrive | hasDirectory)) != 0;
  if (flags & hasWildcards) return false;
  uint16_t attributes = 0;
  return getAttributes(fullName().c_str(), attributes) == 0 && (attributes & kAttrDirectory) != 0;
}

void FileSpec::takeNameAsDirectory() {
  // The directory is where the program names entries from now on: written
  // as the host writes its paths.
  useHostSeparator(directory);
  if (name.empty()) return;
  directory += name;
  directory += hostSeparator();
  name.clear();
  flags = static_cast<uint16_t>((flags | hasDirectory) & ~(hasName | hasWildcards));
}

const char* readAttributeList(const char* list, char switchChar, AttributeMask& mask, char* bad) {
  if (*list == '\0') {
    mask.include |= kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
    return list;
  }
  const char* p = list;
  while (listGoesOn(p, switchChar, "ndvrash")) {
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
      lowerCase(lowerCase) {
  // Every path the search shows begins with the prefix and goes on with the
  // host's separator: the prefix is written with it too, so that no path
  // shows two kinds. The host opens it either way.
  useHostSeparator(prefix);
}

int16_t FileSearch::processEntry(const char*, const char*, const char*, int, const FindEntry&) { return 0; }

int FileSearch::search(const char* subdirectory) {
  try {
    std::string below(subdirectory);
    if (chain_.start((prefix + below).c_str()) != 0) return 0;
    return walk(below);
  } catch (const std::bad_alloc&) {
  }
  // Said outside the handler: the walk's memory is free again by then.
  sayGivingUp(kTooManyFilenames);
  return -1;
}

// The walk keeps its own stack of the directories on the way down, so that
// no depth of tree can exhaust the program's stack. The directory the search
// starts in is not named when it cannot be read: the search then gives 0
// with the reason, for the caller to report against the operand.
int FileSearch::walk(std::string& below) {
  struct Level {
    std::vector<std::string> subdirectories;
    size_t next = 0;
    size_t belowLength = 0;  // `below` of the directory above
    bool readable = true;
  };
  std::vector<Level> levels(1);
  levels.back().belowLength = below.size();
  if (recursive) levels.back().readable = collectSubdirectories(below, levels.back().subdirectories, true);
  int result = 0;
  uint16_t endCode = currentError();
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.subdirectories.size()) {
      // Descend by the name as the host stores it: the host tells letter
      // cases apart, so a lower-cased name could be another directory.
      const std::string& name = level.subdirectories[level.next++];
      const size_t length = below.size();
      below += nameLead(prefix + below, name.c_str());
      below += name;
      if (chain_.enter(name.c_str()) != 0) {
        reportDirectory(below);
        below.resize(length);
        continue;
      }
      below += hostSeparator();
      levels.emplace_back();
      levels.back().belowLength = length;
      levels.back().readable = collectSubdirectories(below, levels.back().subdirectories, false);
      continue;
    }
    // Every subdirectory done: then the directory's own entries, unless
    // it has already been named as unreadable.
    const bool top = levels.size() == 1;
    if (level.readable) {
      if (searchEntries(below, top) > 0) result = 1;
      endCode = currentError();
    }
    below.resize(level.belowLength);
    levels.pop_back();
    if (!levels.empty() && chain_.leave() != 0) {
      reportDirectory(below);
      return -1;
    }
  }
  if (result == 0) setCurrentError(endCode);
  return result;
}

// The names of the subdirectories to descend into, in the order the
// directory gives them, whatever the pattern and the filters say.
bool FileSearch::collectSubdirectories(const std::string& below, std::vector<std::string>& names, bool top) {
  DirectoryListing listing;
  if (listing.open(chain_.current(), "*.*", mask.include | kAttrDirectory | kFindDirectoriesOnly) != 0) {
    if (!top) reportDirectory(below);
    return false;
  }
  FindEntry entry;
  int got;
  while ((got = listing.next(entry)) == 1) {
    if (!(entry.attributes & kAttrDirectory) || isDotOrDotDot(entry.name)) continue;
    names.emplace_back(entry.name, entry.nameLength);
  }
  if (got < 0) {
    if (!top) reportDirectory(below);
    return false;
  }
  return true;
}

// Hands each entry of the current directory that the pattern and the
// attribute sets take to processEntry, in the order the system gives them.
// 1 when one was taken; else 0 with the current error number 2 (the search
// form found nothing), 18 (nothing it found was taken) or the reason the
// directory could not be read.
int FileSearch::searchEntries(const std::string& below, bool top) {
  // Lower-cased names are reported with the subdirectory path lower-cased
  // too, while the full path keeps the names as the host stores it.
  std::string shownBelow(below);
  if (lowerCase) foldToLowerCase(shownBelow.data());
  const std::string path = prefix + below;
  DirectoryListing listing;
  if (listing.open(chain_.current(), pattern.searchForm(), mask.include) != 0) {
    if (!top) reportDirectory(below);
    return 0;
  }
  int result = 0;
  uint16_t endCode = kErrorFileNotFound;
  FindEntry entry;
  std::string fullPath;
  int got;
  while ((got = listing.next(entry)) == 1) {
    ++scanned;
    endCode = kErrorNoMoreFiles;
    // The name and what the directory tells decide first: the status is
    // fetched only for an entry that they take.
    if (!pattern.matches(entry.name) || (recursive && isDotOrDotDot(entry.name)) ||
        !attributesTaken(entry.attributes, mask, kKnownBeforeStatus)) {
      continue;
    }
    if (listing.examine(entry) != 0) {
      if (currentError() == kErrorFileNotFound) continue;  // gone meanwhile
      // The names can be read but not the entries: a directory that
      // cannot be entered.
      got = -1;
      break;
    }
    if (!attributesTaken(entry.attributes, mask, 0xFFFF)) continue;
    // One buffer for every entry's path: no allocation per entry.
    fullPath.assign(path).append(nameLead(path, entry.name)).append(entry.name);
    // Folding the name happens after the match (a literal name matches its
    // own spelling only) and after the path is made, so that the path names
    // the entry as the host stores it.
    if (lowerCase) foldToLowerCase(entry.name);
    ++matched;
    const int width = 16 * (static_cast<int>(fullPath.size()) / 16 + 1);
    if (processEntry(prefix.c_str(), shownBelow.c_str(), fullPath.c_str(), width, entry) != 0) ++processed;
    result = 1;
  }
  if (got < 0) {
    if (!top || result != 0) reportDirectory(below);
    return result;
  }
  if (result == 0) setCurrentError(endCode);
  return result;
}

// Names a directory of the walk that could not be opened, read or entered,
// with the reason in the current error number; the run has failed.
void FileSearch::reportDirectory(const std::string& below) {
  const uint16_t reason = currentError();
  std::string shown = prefix + below;
  if (shown.size() > 1 && (shown.back() == '/' || shown.back() == '\\') && shown[shown.size() - 2] != ':') {
    shown.pop_back();
  }
  if (shown.empty()) shown.push_back('.');
  sayDirectoryFailure(shown.c_str());
  noteFailure();
  setCurrentError(reason);
}

void FileSearch::sayDirectoryFailure(const char* shown) {
  fflush(stdout);
  reportFailure(stderr, shown);
}

void FileSearch::sayGivingUp(const char* text) {
  fflush(stdout);
  fputs(text, stderr);
}
