/*
 * Keeps GET's map of the restored file as a doubly linked list of ranges and judges each diskette
 * against it. reset() seeds one missing range; admitDisk() tests a run with accepts() and fits();
 * recordDisk() then calls record(), which turns the matching missing range into a restored one and
 * links the leftover pieces in with insertBefore() and insertAfter(). The list owns its nodes and
 * frees them in clear().
 */
#include "disk_cycle_list.h"

#include <cstdio>
#include <new>

#include "swaf_texts.h"

DiskCycleList::~DiskCycleList() { clear(); }

void DiskCycleList::clear() {
  while (first_ != nullptr) {
    DiskCycle* next = first_->next;
    delete first_;
    first_ = next;
  }
}

bool DiskCycleList::reset() {
  clear();
  first_ = new (std::nothrow) DiskCycle{false, 1, 0, 0xFFFFFFFFu};
  return first_ != nullptr;
}

uint32_t DiskCycleList::expectedDisk() const {
  for (const DiskCycle* e = first_; e != nullptr; e = e->next) {
    if (!e->restored) return e->disk;
  }
  return kNoDisk;
}

bool DiskCycleList::accepts(uint32_t, uint32_t offset, uint32_t length) const {
  uint32_t last = offset + length - 1;
  for (const DiskCycle* e = first_; e != nullptr; e = e->next) {
    if (e->restored) continue;
    // Offsets relative to the entry's start keep the test free of overflow.
    if (offset - e->offset < e->length || last - e->offset < e->length) return true;
  }
  return false;
}

bool DiskCycleList::fits(uint32_t offset, uint32_t length) const {
  for (const DiskCycle* e = first_; e != nullptr; e = e->next) {
    if (e->restored) continue;
    // Relative to the entry's start, free of overflow.
    uint64_t start = uint64_t(offset) - e->offset;
    // Without the offset guard, a run in front of the entry would wrap start near 2^64, and adding
    // length could wrap it back below e->length.
    if (offset >= e->offset && start + length <= e->length) return true;
  }
  return false;
}

bool DiskCycleList::record(uint32_t disk, uint32_t offset, uint32_t length) {
  // Both nodes are taken before the list is touched, so running out of memory leaves it unchanged;
  // nodes the matching case does not use are freed at the end.
  DiskCycle* before = new (std::nothrow) DiskCycle;
  DiskCycle* after = new (std::nothrow) DiskCycle;
  if (before == nullptr || after == nullptr) {
    delete before;
    delete after;
    return false;
  }
  uint32_t end = offset + length;
  for (DiskCycle* e = first_; e != nullptr; e = e->next) {
    if (e->restored) continue;
    uint32_t e0 = e->offset;
    uint32_t e1 = e->offset + e->length;
    // Example: with missing [0, 400) and disk 3 recorded at 250 for 50, insideE holds, so [0, 250)
    // stays missing expecting 2 and [300, 400) expecting 4.
    bool startsE = e0 == offset && e1 > end;
    bool endsE = e1 == end && e0 < offset;
    bool insideE = e0 < offset && e1 > end;
    // A zero-length run at a range's start counts as startsE: the whole range moves behind it,
    // expecting disk + 1, and the run becomes an empty restored entry.
    bool isE = e0 == offset && e->length == length;
    if (!(startsE || endsE || insideE || isE)) continue;
    if (startsE || insideE) {
      *after = DiskCycle{false, disk + 1, end, e1 - end};
      insertAfter(e, after);
      after = nullptr;
    }
    if (endsE || insideE) {
      *before = DiskCycle{false, disk - 1, e0, offset - e0};
      insertBefore(e, before);
      before = nullptr;
    }
    e->restored = true;
    e->disk = disk;
    e->offset = offset;
    e->length = length;
    break;
  }
  delete before;
  delete after;
  return true;
}

bool DiskCycleList::holds(bool restored) const {
  for (const DiskCycle* e = first_; e != nullptr; e = e->next) {
    if (e->restored == restored) return true;
  }
  return false;
}

bool DiskCycleList::empty() const { return !holds(true); }

bool DiskCycleList::complete() const { return !holds(false); }

std::vector<DiskCycle> DiskCycleList::entries() const {
  std::vector<DiskCycle> list;
  for (const DiskCycle* e = first_; e != nullptr; e = e->next) {
    list.push_back(*e);
    list.back().previous = list.back().next = nullptr;
  }
  return list;
}

void DiskCycleList::insertBefore(DiskCycle* at, DiskCycle* entry) {
  entry->next = at;
  entry->previous = at->previous;
  if (at->previous != nullptr) {
    at->previous->next = entry;
  } else {
    first_ = entry;
  }
  at->previous = entry;
}

void DiskCycleList::insertAfter(DiskCycle* at, DiskCycle* entry) {
  entry->previous = at;
  entry->next = at->next;
  if (at->next != nullptr) at->next->previous = entry;
  at->next = entry;
}

namespace {

// Both numbers are passed whatever the format uses; the line is cut at 127 characters.
std::string formatted(const char* format, unsigned long a, unsigned long b = 0) {
  char line[128];
  snprintf(line, sizeof line, format, a, b);
  return line;
}

}  // namespace

Admission admitDisk(const DiskCycleList& list, uint32_t expected, uint32_t disk, uint32_t offset,
                    uint32_t length, std::string& message) {
  message.clear();
  if (!list.accepts(disk, offset, length) || !list.fits(offset, length)) {
    message = formatted(swaf_text::kAlreadyRead, disk);
    // Reached when nothing of the run is missing (kRefused), or when part is missing but the run
    // does not fit one missing range (kOverlaps); both show the already-read line.
    return list.accepts(disk, offset, length) ? Admission::kOverlaps : Admission::kRefused;
  }
  if (disk != expected) {
    message = formatted(swaf_text::kOutOfOrder, disk, expected);
    return Admission::kOutOfOrder;
  }
  return Admission::kExpected;
}

bool recordDisk(DiskCycleList& list, uint32_t disk, uint32_t offset, uint32_t length,
                uint32_t totalSize) {
  // Only while nothing is restored: marks [totalSize, 0xFFFFFFFF) as held by kNoDisk so missing
  // bytes end at the file's end; with totalSize 400 the seed shrinks to [0, 400), expecting
  // kNoDisk - 1.
  if (list.empty() && !list.record(kNoDisk, totalSize, kNoDisk - totalSize)) return false;
  return list.record(disk, offset, length);
}
