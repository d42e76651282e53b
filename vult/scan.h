// VULT's main flow: search each file specification, keep a record of every
// match in the workspace (or list it at once without sorting), sort, list,
// and print the totals.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "file_search.h"
#include "print.h"
#include "record.h"

// The records of a sorted listing: one block of slots taken before the first
// search. At most kMaxRecords are kept; the match after them is refused.
class Workspace {
 public:
  static constexpr uint32_t kSlots = 2001;
  static constexpr uint32_t kMaxRecords = 1999;

  // Takes `slots` records; false when the memory cannot be had.
  bool take(uint32_t slots);

  FileRecord& current() { return records_[count_]; }
  // Keeps the current slot as a record and moves on; false (keeping nothing)
  // when the workspace is full.
  bool keepCurrent();

  FileRecord* records() { return records_.get(); }
  uint32_t count() const { return count_; }

  // The shared texts of the records: a copy of each specification's
  // directory part and of each subdirectory path, kept as long as the
  // workspace, since the search frees its own when it is done with them.
  const std::string* keepDirectory(const std::string& directory);
  const std::string* keepSubdirectory(const char* subdirectory);

 private:
  std::unique_ptr<FileRecord[]> records_;
  uint32_t slots_ = 0;
  uint32_t count_ = 0;
  std::deque<std::string> directories_;
  std::deque<std::string> subdirectories_;
};

// The search of one specification: each match becomes a record in the
// workspace, or is listed at once in no-sort mode.
class VultSearch : public FileSearch {
 public:
  VultSearch(const FileSpec& spec, Workspace& workspace, Listing& listing);

  // Returns 0, or -1 when the match found no room.
  int16_t processEntry(const char* prefix, const char* subdirectory, const char* fullPath,
                       int width, const FindEntry& entry) override;

 private:
  Workspace& workspace_;
  Listing& listing_;
  const std::string* directory_;
};

// Runs VULT over the operands `specs` (count of them) with vultSettings as
// read from the command line. Returns the exit status (1 when standard
// output could not be written); ends the process at once for "-" and for Esc
// in no-sort mode.
int runVult(const char* const* specs, int count);
