#include "vult_scan.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "exit_status.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "prompts.h"
#include "vult_pager.h"
#include "vult_settings.h"
#include "vult_sort.h"
#include "vult_texts.h"

namespace {

// Names are kept in blocks of this size: one allocation for thousands of
// names, and a name block never moves once its names are pointed at.
constexpr size_t kNameBlockSize = 256 * 1024;

}  // namespace

Workspace::~Workspace() { free(records_); }

bool Workspace::take(uint32_t slots) {
  free(records_);
  records_ = static_cast<FileRecord*>(malloc(sizeof(FileRecord) * slots));
  slots_ = records_ ? slots : 0;
  count_ = 0;
  return records_ != nullptr;
}

bool Workspace::grow() {
  // Half as much again each time: few moves, and little room taken but unused.
  // Large blocks are moved by the system's page mapping, not copied.
  const uint64_t wanted = static_cast<uint64_t>(slots_) + slots_ / 2 + 16;
  const uint32_t slots = wanted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted);
  if (slots <= slots_) return false;
  void* grown = realloc(records_, sizeof(FileRecord) * static_cast<size_t>(slots));
  if (grown == nullptr) return false;
  records_ = static_cast<FileRecord*>(grown);
  slots_ = slots;
  return true;
}

const char* Workspace::keepName(const char* name, size_t length) {
  // The records hold the lengths, so names are kept without a terminator.
  if (length > nameRoom_ || nameFree_ == nullptr) {
    std::unique_ptr<char[]> block(new (std::nothrow) char[kNameBlockSize]);
    if (!block) return nullptr;
    nameFree_ = block.get();
    nameRoom_ = kNameBlockSize;
    try {
      nameBlocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      nameRoom_ = 0;
      return nullptr;
    }
  }
  char* kept = nameFree_;
  memcpy(kept, name, length);
  nameFree_ += length;
  nameRoom_ -= length;
  return kept;
}

bool Workspace::keep(const FileRecord& record) {
  if (count_ == slots_ && !grow()) return false;
  const char* name = keepName(record.name, record.nameLength);
  if (name == nullptr) return false;
  records_[count_] = record;
  records_[count_].name = name;
  ++count_;
  return true;
}

ScanProgress::ScanProgress() : shown_(streamIsTerminal(stdout)) {}

void ScanProgress::show() {
  if (!shown_) return;
  continuesSeen_ = continuesAfterStop();
  fputs(vult_text::kScanning, stdout);
  fflush(stdout);
}

void ScanProgress::keepShown() {
  if (shown_ && continuesAfterStop() != continuesSeen_) show();
}

VultSearch::VultSearch(const FileSpec& spec, Workspace& workspace, Listing& listing, ScanProgress& progress)
    : FileSearch(spec, vultSettings.subdirectories, vultSettings.lowerCase),
      workspace_(workspace),
      listing_(listing),
      progress_(progress) {
  mask = vultSettings.attributes;
}

uint32_t VultSearch::directoryOf(const char* subdirectory) {
  // A directory's matches come one after another: one text per directory.
  if (haveDirectory_ && lastSubdirectory_ == subdirectory) return directory_;
  DirectoryTexts& texts = workspace_.directories();
  // Without sorting a record lives only while it is listed.
  if (vultSettings.noSort) texts.clear();
  lastSubdirectory_ = subdirectory;
  directory_ = texts.add(prefix + subdirectory);
  haveDirectory_ = true;
  return directory_;
}

namespace {

void reportNoRoom(const char* fullPath) {
  noteFailure();
  fprintf(stderr, vult_text::kNoRoomForSort, shownName(fullPath, stderr).c_str());
}

}  // namespace

int16_t VultSearch::processEntry(const char*, const char* subdirectory, const char* fullPath, int,
                                 const FindEntry& entry) {
  FileRecord record;
  try {
    record.directory = directoryOf(subdirectory);
  } catch (const std::bad_alloc&) {
    haveDirectory_ = false;
    reportNoRoom(fullPath);
    return -1;
  }
  fillRecord(record, entry, entry.name, vultSettings.dateKind);
  if (vultSettings.noSort) {
    if (!listing_.printRecord(record)) endRun(1);  // Esc: no totals
    return 0;
  }
  progress_.keepShown();
  if (!workspace_.keep(record)) {
    reportNoRoom(fullPath);
    return -1;
  }
  return 0;
}

FileSpec listedSpecification(const char* operand) {
  FileSpec spec(operand, ':', "\\/");
  if (!spec.namesDirectory()) return spec;
  spec.takeNameAsDirectory();
  spec.name = vult_text::kAllEntries;
  spec.flags |= FileSpec::hasDirectory | FileSpec::hasName | FileSpec::hasWildcards;
  return spec;
}

namespace {

// Searches one specification; false when the search had to give up, so that
// the remaining specifications are skipped.
bool searchSpecification(const char* spec, Workspace& workspace, Listing& listing,
                         ScanProgress& progress, uint64_t& scanned) {
  const FileSpec fileSpec = listedSpecification(spec);
  VultSearch search(fileSpec, workspace, listing, progress);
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

void listSorted(Workspace& workspace, Listing& listing, const ScanProgress& progress) {
  if (progress.shown()) {
    fputs(vult_text::kScanningErased, stdout);
    if (workspace.count() > 666) printf(vult_text::kSorting, workspace.count());
  }
  combSort(workspace.records(), workspace.count(),
           RecordComparator(vultSettings.sortKeys, vultSettings.sortKeyCount));
  for (uint32_t i = 0; i < workspace.count(); ++i) {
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
  const PageSize page = pageSizeFor(stdout);
  vultSettings.pageLength = page.length;
  Workspace workspace;
  Listing listing(stdout, page, workspace.directories());

  ScanProgress progress;
  bool haveWorkspace = true;
  if (!vultSettings.noSort) {
    progress.show();
    haveWorkspace = workspace.take(Workspace::kInitialSlots);
  }
  if (!haveWorkspace) {
    fputs(vult_text::kNoWorkspace, stderr);
    return 1;
  }

  uint64_t scanned = 0;
  for (int i = 0; i < count; ++i) {
    if (strcmp(specs[i], "-") == 0) {
      fflush(stdout);
      fputs(vult_text::kStandardInput, stderr);
      endRun(1);
    }
    if (!searchSpecification(specs[i], workspace, listing, progress, scanned)) break;
  }

  if (!vultSettings.noSort) listSorted(workspace, listing, progress);
  listing.printTotals(scanned);
  // A listing that could not be written (a full disk) is no success.
  return finishStandardOutput() ? 0 : 1;
}
