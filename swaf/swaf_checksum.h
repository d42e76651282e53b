// The checksum of an SWA file: CRC-32 (as zip and gzip compute it) of its
// 128 header bytes, with the two fields that hold the checksum taken as
// zero, followed by its whole data run. The low 16 bits stand at offset 91,
// the high 16 bits at offset 126, where files of the first writers hold
// zeros: a checksum of 0 means "none stored".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform_media.h"
#include "swa_header.h"

// The CRC-32 of `count` bytes at `bytes`, continuing `crc` (0 to start).
uint32_t crc32Update(uint32_t crc, const void* bytes, size_t count);

// The CRC-32 of A followed by B, from the CRC-32 of A, that of B and the
// length of B: a writer that learns its header last still needs to read
// its data only once.
uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

// The checksum of an SWA file whose 128 header bytes are `headerBytes`,
// with `dataLength` data bytes whose CRC-32 is `dataCrc` (the header's own
// checksum fields taken as zero). The bytes as they stand count: a reader
// checks what it read, not what decoding kept of it.
uint32_t swaChecksum(const uint8_t headerBytes[kSwaHeaderSize], uint32_t dataCrc,
                     uint64_t dataLength);

// The same for the header as PUT writes it.
uint32_t swaChecksum(const SwaHeader& header, uint32_t dataCrc, uint64_t dataLength);

// The CRC-32 of the bytes a copy moves, as it moves them.
class ChecksumOfCopy : public CopyProgress {
 public:
  explicit ChecksumOfCopy(CopyProgress* next) : next_(next) {}
  bool wantsBytes() const override { return true; }
  void copied(uint64_t bytes) override;
  void moved(const char* bytes, size_t count) override;
  uint32_t crc() const { return crc_; }

 private:
  CopyProgress* next_;
  uint32_t crc_ = 0;
};
