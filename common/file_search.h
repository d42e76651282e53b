// File specifications (drive, directory and name parts of an operand) and the
// recursive search that hands each matching entry to a program's operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "directory_chain.h"
#include "platform/platform.h"
#include "wild_pattern.h"

class FileSpec {
 public:
  enum Flags : uint16_t { hasDrive = 1, hasDirectory = 2, hasName = 4, hasWildcards = 8 };

  explicit FileSpec(const char* operand, char driveSeparator = ':',
                    const char* directorySeparators = "\\/");

  // drive + directory + name: the operand again, as a new text.
  std::string fullName() const;

  // Whether the operand names a directory rather than entries in one: a
  // drive or directory path alone, or the name of an existing directory
  // without a wildcard. A symbolic link is itself, never its target: "link/"
  // names what it points to, "link" the link.
  bool namesDirectory() const;

  // Makes the name part the last directory ("dir" becomes "dir/"), leaving
  // the name empty for the caller to fill. The directory is then written
  // with the host's separator throughout (see useHostSeparator).
  void takeNameAsDirectory();

  std::string drive;       // "A:" or empty
  std::string directory;   // up to and including the last separator, or empty
  std::string name;        // the rest
  uint16_t flags = 0;
};

// The three attribute sets of a search.
struct AttributeMask {
  uint16_t include = 0;   // handed to the directory search
  uint16_t exclude = 0;   // an entry with any of these is skipped
  uint16_t require = 0;   // an entry must have all of these
};

// Reads an attribute list option (the text behind the option letter) into
// `mask`, up to the end of the argument or the switch character S, which is
// tested before a sign; with '-' as S, a '-' followed by an attribute letter
// stays in the list (listGoesOn). Returns where the reading stopped (at S or the end),
// or null with `*bad` the character that is no attribute letter (a sign with
// nothing behind it gives the NUL).
const char* readAttributeList(const char* list, char switchChar, AttributeMask& mask, char* bad);

// The recursive search: every subdirectory first (depth first, in the order
// the directory gives them), then the directory's own entries. The walk goes
// from one open directory to the next (DirectoryChain), so entries are
// reached at any path length and no symbolic link below the operand's
// directory is followed. A directory
// that cannot be opened, read or entered is named on standard error with the
// reason and the run is noted as failed; the search goes on with the rest.
class FileSearch {
 public:
  FileSearch(const FileSpec& spec, int16_t recursive, int16_t lowerCase);
  virtual ~FileSearch() = default;

  // The per-entry operation; nonzero counts the entry as processed. The full
  // path lives only during the call; `width` is the next multiple of 16 above
  // the length of the full path. The prefix and the directories below it
  // are written with the host's separator. With `lowerCase`, the subdirectory path and the entry's name
  // come lower-cased, the full path as the host stores it. Names are found
  // as the host stores them, a backslash in one included, so the full path
  // is for showing: the entry is reached through entryDirectory() and its
  // name, never by opening the full path, where a backslash would separate.
  virtual int16_t processEntry(const char* prefix, const char* subdirectory,
                               const char* fullPath, int width, const FindEntry& entry);

  // Searches prefix + subdirectory (and, when recursive, every subdirectory
  // first). 1 when something matched, 0 when nothing did (the current error
  // number says why), -1 when the search had to give up.
  int search(const char* subdirectory = "");

  // The handle of the directory that holds the entry being processed, for
  // the found-entry operations (deleteFoundEntry and the others); valid only
  // during processEntry.
  DirectoryHandle entryDirectory() const { return chain_.current(); }

  std::string prefix;
  WildPattern pattern;
  AttributeMask mask;
  // Counted over every call, in 64 bits: a search of a large store or many
  // calls on one object passes 4 billion entries without wrapping to zero.
  uint64_t scanned = 0;
  uint64_t matched = 0;
  uint64_t processed = 0;
  int16_t recursive = 0;
  int16_t lowerCase = 0;

 protected:
  // Says that the directory `shown` could not be opened, read or entered,
  // with the reason in the current error number: on standard error, behind
  // what standard output holds. A program that keeps a model of its screen
  // says it there its own way.
  virtual void sayDirectoryFailure(const char* shown);
  // Says why the search gives up (`text`, a whole line: the names on the way
  // down did not fit in memory): on standard error, behind what standard
  // output holds. The memory the walk held is given back first. A program
  // that keeps a model of its screen says it there its own way.
  virtual void sayGivingUp(const char* text);

 private:
  int walk(std::string& below);
  bool collectSubdirectories(const std::string& below, std::vector<std::string>& names, bool top);
  int searchEntries(const std::string& below, bool top);
  void reportDirectory(const std::string& below);

  DirectoryChain chain_;
};
