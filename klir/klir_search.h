// KLIR's search: what happens to each entry that a specification matches.
#pragma once

#include <string>
#include <vector>

#include "file_search.h"

// Writes the question, waits for y or n and answers with "Yes" or "No" on a
// line of its own; true for yes. `subject`, the entry the question is about,
// names it when no keyboard can answer.
bool askYesNo(const char* question, const char* subject = "");

class KlirSearch : public FileSearch {
 public:
  using FileSearch::FileSearch;

  // Passes over a directory that stays (every directory without d, "." and
  // ".." always); skips or unprotects a read-only entry, lists it, asks about
  // it, then counts, removes, zeroes and deletes it as the settings say. A
  // dry run (n) lists and counts, and neither changes nor asks anything. 1
  // when the entry counts towards the total of deleted files.
  int16_t processEntry(const char* prefix, const char* subdirectory, const char* fullPath,
                       int width, const FindEntry& entry) override;

  // The directories passed over for want of d, by full path.
  std::vector<std::string> directoriesPassed;
  // The entries KLIR acted on or would act on (skipped read-only files
  // included): everything taken but "." , ".." and directories passed over.
  uint64_t entriesTaken = 0;
};
