// GET: restores a file from the SWA files of its set, the media given in
// any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "swa_header.h"

// What GET makes of a medium's SWA file from its first bytes.
enum class HeaderVerdict {
  kUsable,      // one of the set, its run as long as it says and within the file
  kNotSwaFile,  // shorter than a header, or no SWA signature and format
  kOtherSet,    // written by another PUT run than the set met first
  kDamaged,     // its run is not as long as the header says, or lies beyond the file
};

// Decodes the header from `bytes` (kSwaHeaderSize of them, the first `got`
// read from an SWA file of `fileSize` bytes) into `header` and judges it
// against the set met first (`set`, when `haveSet`). Anything but kUsable
// is a medium to refuse: its run would land in the wrong place of the file.
HeaderVerdict judgeHeader(const uint8_t* bytes, size_t got, int64_t fileSize, bool haveSet,
                          const SwaHeader& set, SwaHeader& header);

// What a medium's checksum says of its data.
enum class ChecksumVerdict {
  kMatches,  // the header and the data are as they were written
  kNone,     // the medium carries no checksum (an earlier writer's)
  kDiffers,  // something on the medium changed since it was written
};

// Judges the medium whose 128 header bytes are `headerBytes`, with
// `dataLength` data bytes behind them whose CRC-32 is `dataCrc`, by the
// checksum it carries.
ChecksumVerdict checkMedium(const uint8_t headerBytes[kSwaHeaderSize], uint32_t dataCrc,
                            uint64_t dataLength);

// Restores `file` from `swaPath` on each medium of the set, asking for the
// media in `drive`. Returns the exit status: 0 when the file is restored or
// the user declined to overwrite it, 1 otherwise.
int swafGet(const char* file, const std::string& swaPath, const char* drive);
