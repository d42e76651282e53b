// KLIR's search: what happens to each entry that a specification matches.
#pragma once

#include "file_search.h"

class KlirSearch : public FileSearch {
 public:
  using FileSearch::FileSearch;

  // Skips or unprotects a read-only entry, lists it, asks about it, then
  // counts, removes, zeroes and deletes it as the settings say. 1 when the
  // entry counts towards the total of deleted files.
  int16_t processEntry(const char* prefix, const char* subdirectory, const char* fullPath,
                       int width, const FindEntry& entry) override;
};
