// The entries of a directory reading, filled alike on every host, and the
// part of a reading (DirectoryListing) that is the same on every host.
#include "directory_entry.h"

#include <algorithm>
#include <cstring>

#include "dos_date_time.h"
#include "search_form.h"

namespace {

// These are the only bits a search leaves out unless its include set names them; any other
// attribute bit never hides an entry.
constexpr uint16_t kAttrNeedInclude = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;

// packDosDateTime, remembering the last time packed.
void packRemembered(time_t when, uint16_t& date, uint16_t& time, DirectoryListing::PackedDate& memo) {
  // The local-time packing runs again only when this kind's time differs from the last one packed,
  // or before any time is known.
  if (!memo.known || memo.when != when) {
    packDosDateTime(when, memo.date, memo.time);
    memo.when = when;
    memo.known = true;
  }
  date = memo.date;
  time = memo.time;
}

}  // namespace

// For example, include kAttrHidden with attributes kAttrHidden | kAttrDirectory leaves the
// directory bit outside the set, so the entry is not returned.
bool searchIncludes(uint16_t include, uint16_t attributes) {
  if ((include & kFindDirectoriesOnly) && !(attributes & kAttrDirectory)) return false;
  return (attributes & kAttrNeedInclude & ~include) == 0;
}

void setEntryName(FindEntry& entry, std::string_view name) {
  // A longer name is cut so that the terminator still fits; nameLength then equals the array size
  // less one.
  const size_t length = std::min(name.size(), sizeof entry.name - 1);
  memcpy(entry.name, name.data(), length);
  entry.name[length] = '\0';
  entry.nameLength = static_cast<uint8_t>(length);
}

void packEntryDates(FindEntry& entry, time_t written, time_t created, time_t accessed,
                    DirectoryListing::PackedDate (&memo)[3]) {
  packRemembered(written, entry.writeDate, entry.writeTime, memo[0]);
  // Creation and access start as the write date and time, so an equal time skips packing and
  // leaves its memo as it was.
  entry.createDate = entry.writeDate;
  entry.createTime = entry.writeTime;
  if (created != written) packRemembered(created, entry.createDate, entry.createTime, memo[1]);
  entry.accessDate = entry.writeDate;
  entry.accessTime = entry.writeTime;
  if (accessed != written) packRemembered(accessed, entry.accessDate, entry.accessTime, memo[2]);
}

DirectoryListing::~DirectoryListing() { close(); }

void DirectoryListing::startReading(const char* form, uint16_t include) {
  form_ = form;
  include_ = include;
  // Resetting dotsGiven_ lets a new reading offer "." and ".." again.
  dotsGiven_ = 0;
  examined_ = false;
}

bool DirectoryListing::nextDotEntry(FindEntry& entry) {
  while (dotsGiven_ < 2) {
    // dotsGiven_ counts each name as it is tried, so a dot name that the include set or the form
    // rejects is not tried again.
    const char* name = dotsGiven_++ == 0 ? "." : "..";
    if ((include_ & kAttrDirectory) && matchesSystemWildcard(form_.c_str(), name)) {
      setEntryName(entry, name);
      entry.attributes = kAttrDirectory;
      return true;
    }
  }
  return false;
}

bool DirectoryListing::formTakes(const char* name) const {
  // "." and ".." came first, from nextDotEntry.
  return !isDotOrDotDot(name) && matchesSystemWildcard(form_.c_str(), name);
}
