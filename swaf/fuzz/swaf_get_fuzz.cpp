// libFuzzer target over GET's judgement of a sequence of diskettes: each
// SWA file's header, the admission of its run and the disk-cycle list that
// tracks what is restored (built and run by scripts/fuzz).
//
// The input is the diskettes in the order they are inserted, each as a
// two-byte little-endian length and that many bytes of its SWA file. After
// every diskette the list must still tile the whole byte space in order,
// and a run GET would copy must lie within the stored file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disk_cycle_list.h"
#include "swa_header.h"
#include "swaf_get.h"

namespace {

// The ranges follow each other from byte 0 without gap or overlap and end
// at 0xFFFFFFFF.
bool tilesTheByteSpace(const DiskCycleList& list) {
  uint32_t next = 0;
  for (const DiskCycle& entry : list.entries()) {
    if (entry.offset != next) return false;
    next = entry.offset + entry.length;
  }
  return next == 0xFFFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DiskCycleList list;
  if (!list.reset()) return 0;
  SwaHeader set;
  bool haveSet = false;
  size_t at = 0;
  while (at + 2 <= size && !list.complete()) {
    size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    const uint8_t* swa = data + at + 2;
    at += 2 + length;
    uint8_t bytes[kSwaHeaderSize] = {};
    size_t got = std::min(length, kSwaHeaderSize);
    memcpy(bytes, swa, got);
    SwaHeader header;
    if (judgeHeader(bytes, got, static_cast<int64_t>(length), haveSet, set, header) !=
        HeaderVerdict::kUsable) {
      continue;
    }
    std::string message;
    Admission admission = admitDisk(list, list.expectedDisk(), header.diskNumber,
                                    header.dataOffset, header.dataLength, header.totalSize, message);
    if (admission == Admission::kExpected || admission == Admission::kOutOfOrder) {
      if (!haveSet) set = header;
      haveSet = true;
      if (uint64_t(header.dataOffset) + header.dataLength > header.totalSize) __builtin_trap();
      if (!list.record(header.diskNumber, header.dataOffset, header.dataLength)) return 0;
    }
    if (!tilesTheByteSpace(list)) __builtin_trap();
  }
  return 0;
}
