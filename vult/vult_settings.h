// VULT's settings: written while the options are read, only read afterwards
// (the pager alone switches the pause setting).
#pragma once

#include <cstdint>

#include "file_search.h"

// Which of the three stamps of a directory entry is shown and sorted by.
enum class DateKind : uint8_t { write, create, access };

// One sort key: a key letter (upper case: U N E D S Y G) and its direction.
struct SortKey {
  char letter = 'N';
  bool descending = false;
};

// The most keys a sort list holds.
constexpr int kMaxSortKeys = 6;

struct VultSettings {
  int16_t subdirectories = 0;  // s
  int16_t noSort = 0;          // n
  int16_t brief = 0;           // b
  int16_t pause = 1;           // p
  int16_t fullName = 1;        // f
  int16_t lowerCase = 0;       // l: on in real mode only
  DateKind dateKind = DateKind::write;
  SortKey sortKeys[kMaxSortKeys] = {{'G', false}, {'N', false}};
  int sortKeyCount = 2;
  AttributeMask attributes{0x31, 0, 0};  // read-only, directory, archive
  uint16_t pageLength = 0;     // rows between pager prompts, 0: no pager
};

// The one set of settings of the run.
extern VultSettings vultSettings;

// Puts every setting back to its initial value, with the lower-case default
// that the machine mode gives (on in real mode, off in protected mode).
void resetVultSettings();
