/*
 * Gathers the matches of each file specification into a fixed block of records, then sorts and
 * lists them; in no-sort mode it instead prints each match as it is found, from a single reused
 * slot. VultSearch fills Workspace::current() for every entry and keeps it with keepCurrent(). The
 * records point into the workspace's deques for their directory and subdirectory texts. runVult
 * takes the workspace before any search and runs the specifications in order. In sorted mode it
 * sorts and lists only after the last specification, and the totals always come last.
 */
#include "scan.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "exit_status.h"
#include "pager.h"
#include "platform/platform.h"
#include "prompts.h"
#include "settings.h"
#include "sort.h"
#include "vult_texts.h"

// On failure slots_ drops to 0, so keepCurrent() refuses every record afterwards.
bool Workspace::take(uint32_t slots) {
  records_.reset(new (std::nothrow) FileRecord[slots]);
  slots_ = records_ ? slots : 0;
  count_ = 0;
  return records_ != nullptr;
}

bool Workspace::keepCurrent() {
  // With kSlots 2001 the count stops at 1999, and the slot at count_ is filled before this check,
  // so a spare slot stays writable. With one slot this would refuse at once; processEntry never
  // calls it in no-sort mode.
  if (count_ + 1 > kMaxRecords || count_ + 1 >= slots_) return false;
  ++count_;
  return true;
}

const std::string* Workspace::keepDirectory(const std::string& directory) {
  directories_.push_back(directory);
  return &directories_.back();
}

const std::string* Workspace::keepSubdirectory(const char* subdirectory) {
  // A directory's matches come one after another: one copy per directory.
  if (subdirectories_.empty() || subdirectories_.back() != subdirectory) {
    // Without sorting a record lives only while it is listed.
    if (slots_ <= 1) subdirectories_.clear();
    subdirectories_.emplace_back(subdirectory);
  }
  return &subdirectories_.back();
}

VultSearch::VultSearch(const FileSpec& spec, Workspace& workspace, Listing& listing)
    : FileSearch(spec, vultSettings.subdirectories, vultSettings.lowerCase),
      workspace_(workspace),
      listing_(listing),
      directory_(workspace.keepDirectory(prefix)) {
  mask = vultSettings.attributes;
}

namespace {

void reportNoRoom(const char* fullPath) {
  noteFailure();
  fprintf(stderr, vult_text::kNoRoomForSort, shownName(fullPath, stderr).c_str());
}

}  // namespace

int16_t VultSearch::processEntry(const char*, const char* subdirectory, const char* fullPath, int,
                                 const FindEntry& entry) {
  // The match is written into the next free slot before room is checked, so a refused match
  // overwrites the spare slot and is never counted.
  FileRecord& record = workspace_.current();
  try {
    record.directory = directory_;
    record.subdirectory = workspace_.keepSubdirectory(subdirectory);
    fillRecord(record, entry, vultSettings.dateKind);
  } catch (const std::bad_alloc&) {
    reportNoRoom(fullPath);
    return -1;
  }
  if (vultSettings.noSort) {
    if (!listing_.printRecord(record)) endRun(1);  // Esc: no totals
    return 0;
  }
  if (!workspace_.keepCurrent()) {
    reportNoRoom(fullPath);
    return -1;
  }
  return 0;
}

namespace {

// Searches one specification; false when the search had to give up, so that
// the remaining specifications are skipped.
bool searchSpecification(const char* spec, Workspace& workspace, Listing& listing,
                         uint32_t& scanned) {
  const FileSpec fileSpec(spec, ':', "\\/");
  VultSearch search(fileSpec, workspace, listing);
  // A result of 0 notes a failure and reports the specification, yet later specifications still
  // run. Only a positive result adds the search's scanned count.
  const int result = search.search("");
  if (result < 0) {
    noteFailure();
    return false;
  }
  if (result == 0) {
    noteFailure();
    reportFailure(stderr, spec);
  } else {
    scanned += search.scanned;
  }
  return true;
}

void listSorted(Workspace& workspace, Listing& listing) {
  fputs(vult_text::kScanningErased, stdout);
  // Only past 666 records is the sort announced, with the record count.
  if (workspace.count() > 666) {
    printf(vult_text::kSorting, static_cast<unsigned long>(workspace.count()));
  }
  combSort(workspace.records(), workspace.count(),
           RecordComparator(vultSettings.sortKeys, vultSettings.sortKeyCount));
  for (uint32_t i = 0; i < workspace.count(); ++i) {
    // Esc ends the listing here, but runVult still prints the totals afterwards, unlike Esc in
    // no-sort mode.
    if (!listing.printRecord(workspace.records()[i])) break;
  }
}

}  // namespace

int runVult(const char* const* specs, int count) {
  static const char* const kDefaultSpecs[] = {vult_text::kDefaultSpecification};
  if (count == 0) {
    specs = kDefaultSpecs;
    count = 1;
  }
  vultSettings.pageLength = pageLengthFor(fileno(stdout));
  Listing listing(stdout, vultSettings.pageLength);

  Workspace workspace;
  bool haveWorkspace;
  if (vultSettings.noSort) {
    // One slot suffices without sorting: each match is printed from it and never kept.
    haveWorkspace = workspace.take(1);
  } else {
    fputs(vult_text::kScanning, stdout);
    fflush(stdout);
    haveWorkspace = workspace.take(Workspace::kSlots);
  }
  if (!haveWorkspace) {
    fputs(vult_text::kNoWorkspace, stderr);
    return 1;
  }

  uint32_t scanned = 0;
  for (int i = 0; i < count; ++i) {
    if (strcmp(specs[i], "-") == 0) {
      fflush(stdout);
      fputs(vult_text::kStandardInput, stderr);
      // Ends the run with status 1; in sorted mode nothing gathered so far gets listed.
      endRun(1);
    }
    if (!searchSpecification(specs[i], workspace, listing, scanned)) break;
  }

  if (!vultSettings.noSort) listSorted(workspace, listing);
  listing.printTotals(scanned);
  // A listing that could not be written (a full disk) is no success.
  return finishStandardOutput() ? 0 : 1;
}
