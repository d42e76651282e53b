// libFuzzer target over GET's judgement of a sequence of diskettes: each
// SWA file's header, its checksum, the admission of its run and the
// disk-cycle list that tracks what is restored (built and run by
// scripts/fuzz).
//
// The input is the diskettes in the order they are inserted, each as a
// two-byte little-endian length and that many bytes of its SWA file. After
// every diskette the list must still tile the whole byte space in order, a
// run GET would copy must lie within the stored file and overwrite nothing
// restored, and a run is recorded only when its checksum matches or none
// is stored. The checksum made from the header's bytes and the data's CRC
// (as PUT and GET make it) must equal the CRC of the whole file in one
// pass, and a header written back must carry the checksum it was read with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disk_cycle_list.h"
#include "swa_header.h"
#include "swaf_checksum.h"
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

// The number of bytes below `end` that the list holds as restored.
uint64_t restoredBelow(const DiskCycleList& list, uint64_t end) {
  uint64_t restored = 0;
  for (const DiskCycle& entry : list.entries()) {
    if (!entry.restored || entry.offset >= end) continue;
    restored += std::min<uint64_t>(uint64_t(entry.offset) + entry.length, end) - entry.offset;
  }
  return restored;
}

// The checksum of the SWA file `swa` (header and data) in one pass, its
// checksum fields taken as zero.
uint32_t checksumInOnePass(const uint8_t* swa, size_t length) {
  uint8_t header[kSwaHeaderSize];
  memcpy(header, swa, kSwaHeaderSize);
  header[91] = header[92] = header[126] = header[127] = 0;
  return crc32Update(crc32Update(0, header, sizeof header), swa + kSwaHeaderSize,
                     length - kSwaHeaderSize);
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
    HeaderVerdict verdict =
        judgeHeader(bytes, got, static_cast<int64_t>(length), haveSet, set, header);
    if (got == kSwaHeaderSize) {
      uint8_t written[kSwaHeaderSize];
      header.encode(written);
      SwaHeader reread;
      reread.decode(written);
      if (reread.checksum != header.checksum) __builtin_trap();
      uint32_t dataCrc = crc32Update(0, swa + kSwaHeaderSize, length - kSwaHeaderSize);
      if (swaChecksum(bytes, dataCrc, length - kSwaHeaderSize) != checksumInOnePass(swa, length)) {
        __builtin_trap();
      }
    }
    if (verdict != HeaderVerdict::kUsable) continue;
    std::string message;
    Admission admission = admitDisk(list, list.expectedDisk(), header.diskNumber,
                                    header.dataOffset, header.dataLength, message);
    if (admission == Admission::kRefused || admission == Admission::kOverlaps) continue;
    if (uint64_t(header.dataOffset) + header.dataLength > header.totalSize) __builtin_trap();
    // GET copies the run, then checks it: a damaged medium is not recorded.
    uint32_t dataCrc = crc32Update(0, swa + kSwaHeaderSize, header.dataLength);
    ChecksumVerdict check = checkMedium(bytes, dataCrc, header.dataLength);
    bool good = header.checksum == 0 || checksumInOnePass(swa, length) == header.checksum;
    if ((check != ChecksumVerdict::kDiffers) != good) __builtin_trap();
    if (!good) continue;
    // The copy lands on missing bytes only.
    const uint64_t runEnd = uint64_t(header.dataOffset) + header.dataLength;
    if (restoredBelow(list, runEnd) != restoredBelow(list, header.dataOffset)) __builtin_trap();
    if (!recordDisk(list, header.diskNumber, header.dataOffset, header.dataLength,
                    header.totalSize)) {
      return 0;
    }
    if (!haveSet) set = header;
    haveSet = true;
    if (!tilesTheByteSpace(list)) __builtin_trap();
  }
  return 0;
}
