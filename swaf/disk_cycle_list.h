// GET's bookkeeping of the restored file's byte space: a list of ranges,
// ordered by offset, each restored (by a diskette) or still missing (with the
// diskette expected to hold it). The ranges tile 0 to 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kNoDisk = 0xFFFFFFFFu;

struct DiskCycle {
  bool restored = false;
  uint32_t disk = 0;     // restored: the supplier; missing: the diskette expected
  uint32_t offset = 0;
  uint32_t length = 0;
  DiskCycle* previous = nullptr;
  DiskCycle* next = nullptr;
};

class DiskCycleList {
 public:
  DiskCycleList() = default;
  ~DiskCycleList();
  DiskCycleList(const DiskCycleList&) = delete;
  DiskCycleList& operator=(const DiskCycleList&) = delete;

  // Empties the list and seeds it with one missing range, disk 1, covering
  // everything. False when there is no memory for it.
  bool reset();

  // The disk number of the first missing range, or kNoDisk when nothing is
  // missing: the file is complete.
  uint32_t expectedDisk() const;

  // True when the first or the last byte of [offset, offset + length) lies in
  // a missing range, that is, the diskette still has something to give.
  bool accepts(uint32_t disk, uint32_t offset, uint32_t length) const;

  // True when [offset, offset + length) lies wholly within one missing
  // range: copying it there overwrites nothing already restored.
  bool fits(uint32_t offset, uint32_t length) const;

  // Marks [offset, offset + length) as restored by `disk` in the first missing
  // range that it starts, ends, lies inside or equals; the pieces of that
  // range left over stay missing, expecting disk - 1 in front and disk + 1
  // behind. Changes nothing when no missing range fits. False when there is no
  // memory for the new entries (the list is then unchanged).
  bool record(uint32_t disk, uint32_t offset, uint32_t length);

  // True before the first diskette was recorded: no range is restored.
  bool empty() const;

  // True when no range is missing: the file is whole. GET asks this rather
  // than comparing expectedDisk() with kNoDisk, because a missing range can
  // itself expect "disk" 0xFFFFFFFF: the guess in front of a header that
  // claims disk 0.
  bool complete() const;

  // The entries in list order, for inspection.
  std::vector<DiskCycle> entries() const;

 private:
  void clear();
  // True when some entry is restored (or, with false, missing).
  bool holds(bool restored) const;
  void insertBefore(DiskCycle* at, DiskCycle* entry);
  void insertAfter(DiskCycle* at, DiskCycle* entry);

  DiskCycle* first_ = nullptr;
};

// What GET makes of a diskette before it copies the diskette's run.
enum class Admission {
  kRefused,     // already read: message set, the diskette is not copied
  kOverlaps,    // part of it already read, part not: it does not fit the set
                // (damaged, or of another split); message set, not copied
  kExpected,    // the diskette expected
  kOutOfOrder,  // another missing diskette: message set
};

// GET's check of a diskette whose header says `disk`, `offset` and
// `length`, when `expected` was asked for. Refuses a range already restored,
// also in part (its copy would overwrite restored bytes). `message` gets the
// line to show, or stays empty. The caller copies the run, checks it and
// then calls recordDisk().
Admission admitDisk(const DiskCycleList& list, uint32_t expected, uint32_t disk, uint32_t offset,
                    uint32_t length, std::string& message);

// Records the run of an admitted diskette once its data are known good; on
// the first diskette also marks everything from `totalSize` on as present
// (disk kNoDisk). False when there is no memory for the entries.
bool recordDisk(DiskCycleList& list, uint32_t disk, uint32_t offset, uint32_t length,
                uint32_t totalSize);
