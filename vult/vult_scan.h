// VULT's main flow: search each file specification, keep a record of every
// match in the workspace (or list it at once without sorting), sort, list,
// and print the totals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_search.h"
#include "vult_print.h"
#include "vult_record.h"

// The records of a sorted listing. The workspace grows as records come, as
// far as memory goes; the names live in blocks of their own that never move,
// so that growing moves only the records.
class Workspace {
 public:
  // The records room is made for before the first search.
  static constexpr uint32_t kInitialSlots = 2001;

  Workspace() = default;
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Takes room for `slots` records; false when the memory cannot be had.
  bool take(uint32_t slots);

  // Keeps `record` with a copy of its name; false (keeping nothing) when the
  // memory for it cannot be had.
  bool keep(const FileRecord& record);

  FileRecord* records() { return records_; }
  uint32_t count() const { return count_; }

  // The shared directory texts of the records.
  DirectoryTexts& directories() { return directories_; }

 private:
  bool grow();
  const char* keepName(const char* name, size_t length);

  FileRecord* records_ = nullptr;
  uint32_t slots_ = 0;
  uint32_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  char* nameFree_ = nullptr;   // the unused end of the last name block
  size_t nameRoom_ = 0;
  DirectoryTexts directories_;
};

// "Scanning ..." while the matches of a sorted listing are gathered, for a
// user watching the screen: output going to a file or a pipe holds the
// listing alone. Stopped (Ctrl-Z) and brought back (fg) meanwhile, the
// program finds the shell's lines below the text and the cursor on a fresh
// line: the text is written there again at the next match.
class ScanProgress {
 public:
  ScanProgress();

  // True when standard output is a terminal, where the texts are shown.
  bool shown() const { return shown_; }

  void show();
  // Shows the text again when the program went on after a stop since.
  void keepShown();

 private:
  bool shown_;
  uint32_t continuesSeen_ = 0;
};

// The search of one specification: each match becomes a record in the
// workspace, or is listed at once in no-sort mode.
class VultSearch : public FileSearch {
 public:
  VultSearch(const FileSpec& spec, Workspace& workspace, Listing& listing, ScanProgress& progress);

  // Returns 0, or -1 when the match found no room.
  int16_t processEntry(const char* prefix, const char* subdirectory, const char* fullPath,
                       int width, const FindEntry& entry) override;

 private:
  // The index of the directory text of matches in `subdirectory`.
  uint32_t directoryOf(const char* subdirectory);

  Workspace& workspace_;
  Listing& listing_;
  ScanProgress& progress_;
  bool haveDirectory_ = false;  // the last text is this search's
  std::string lastSubdirectory_;
  uint32_t directory_ = 0;
};

// The file specification an operand names. An operand that ends with a
// directory separator (or is a drive alone), or that names an existing
// directory and holds no wildcard, stands for that directory's entries: its
// name part becomes "*.*".
FileSpec listedSpecification(const char* operand);

// Runs VULT over the operands `specs` (count of them) with vultSettings as
// read from the command line. Returns the exit status (1 when standard
// output could not be written); ends the process at once for "-" and for Esc
// in no-sort mode.
int runVult(const char* const* specs, int count);
