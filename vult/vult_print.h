// The listing: one line per record in the brief or full form, with the name
// in full (path and name) or in fixed columns, the pager after each line,
// and the totals at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "vult_pager.h"
#include "vult_record.h"

// What the listing has printed so far, 64 bits wide: the sizes of large
// files add up far beyond 4 GiB.
struct ListingTotals {
  uint64_t bytes = 0;
  uint64_t allocated = 0;
  uint64_t files = 0;
};

// The directory texts that listed records share: one for each directory in
// which something matched (drive, directory part and subdirectory path, as
// shown before the name), found by the records' directory index.
class DirectoryTexts {
 public:
  // Adds `text` and returns its index.
  uint32_t add(std::string text);
  const std::string& operator[](uint32_t index) const { return texts_[index]; }
  void clear() { texts_.clear(); }

 private:
  std::vector<std::string> texts_;
};

class Listing {
 public:
  // Prints to `out` in the form the brief and full-name settings choose;
  // the records' directories are texts of `directories`.
  // The pager pages by `page`.
  Listing(FILE* out, PageSize page, const DirectoryTexts& directories);

  // Prints one record through the pager and adds it to the totals, also
  // when Esc was pressed at a prompt before, within or after it. Returns
  // false when the listing is to stop.
  bool printRecord(const FileRecord& record);

  // The totals lines, with `scanned` entries examined by the searches.
  void printTotals(uint64_t scanned);

  const ListingTotals& totals() const { return totals_; }

 private:
  void appendColumns(const FileRecord& record);
  void appendName(const FileRecord& record);
  void appendShown(std::string_view text);
  const char* dateText(uint16_t date, uint16_t time);

  FILE* out_;
  const DirectoryTexts& directories_;
  Pager pager_;
  bool brief_;
  bool fullName_;
  bool terminal_;   // names are shown safely on a terminal
  CountryInfo country_;  // taken once: the date texts of one listing agree
  std::string line_;
  std::string path_;  // the full name of a record shown on a terminal
  ListingTotals totals_;
  // The last date text made: neighbouring records often share their stamp.
  bool haveDate_ = false;
  uint16_t lastDate_ = 0;
  uint16_t lastTime_ = 0;
  char dateText_[32] = {};
};

// The seven attribute characters of a record: n d v r|w a s h, '-' for a
// missing bit (the read-only column shows 'w' for a writable entry).
void attributeText(uint8_t attributes, char text[8]);
