// KLIR's settings: set by the option handler before any operand is worked
// on, read by the main flow and the per-entry operation.
#pragma once

#include <cstdint>

#include "file_search.h"

struct KlirSettings {
  int16_t subdirectories = 0;    // s: search every subdirectory
  int16_t removeDirectories = 0; // d: remove directory entries
  int16_t noAction = 0;          // n: show and count, change nothing
  int16_t promptEach = 0;        // p: ask before each entry
  int16_t overrideReadOnly = 0;  // r: unprotect and delete read-only files
  int16_t verbose = 1;           // v: a listing line for each entry
  int16_t assumeYes = 0;         // y: no question per file specification
  int16_t zero = 0;              // z: overwrite with zeros before deleting
  AttributeMask mask{0x31, 0, 0};
};

extern KlirSettings klirSettings;
