/*
 * Translates between the 64 bytes of an EXE header as they stand in a file and the ExeHeader
 * struct, one field at a time at fixed offsets through little-endian helpers. It also derives the
 * header, file-image and load-image lengths from the decoded fields. readExeHeader decodes into a
 * zero-filled buffer, so a short file still yields a header in which the missing fields are zero;
 * isExeFile then uses the byte count to reject such a file. loadImageLength is built on the other
 * two lengths.
 */
#include "exe_header.h"

#include <cstring>

#include "little_endian.h"
#include "platform/platform.h"

namespace {

// Field offsets of the header as it stands in a file.
enum HeaderOffset : size_t {
  kSignatureAt = 0x00,
  kLastPageBytesAt = 0x02,
  kPageCountAt = 0x04,
  kRelocationCountAt = 0x06,
  kHeaderParagraphsAt = 0x08,
  kMinAllocAt = 0x0A,
  kMaxAllocAt = 0x0C,
  kInitialSsAt = 0x0E,
  kInitialSpAt = 0x10,
  kChecksumAt = 0x12,
  kInitialIpAt = 0x14,
  kInitialCsAt = 0x16,
  kRelocationOffsetAt = 0x18,
  kOverlayNumberAt = 0x1A,
  // The 32 reserved bytes run from 0x1C up to 0x3C, where the 32-bit new-header offset fills the
  // last four of the 64 bytes.
  kReservedAt = 0x1C,
  kNewHeaderOffsetAt = 0x3C,
};

}  // namespace

// Every one of the 64 bytes is written, and the reserved block is copied verbatim, so decoding and
// then encoding gives back the same bytes.
void encodeExeHeader(const ExeHeader& header, uint8_t bytes[kExeHeaderSize]) {
  putLe16(bytes + kSignatureAt, header.signature);
  putLe16(bytes + kLastPageBytesAt, header.lastPageBytes);
  putLe16(bytes + kPageCountAt, header.pageCount);
  putLe16(bytes + kRelocationCountAt, header.relocationCount);
  putLe16(bytes + kHeaderParagraphsAt, header.headerParagraphs);
  putLe16(bytes + kMinAllocAt, header.minAlloc);
  putLe16(bytes + kMaxAllocAt, header.maxAlloc);
  putLe16(bytes + kInitialSsAt, header.initialSS);
  putLe16(bytes + kInitialSpAt, header.initialSP);
  putLe16(bytes + kChecksumAt, header.checksum);
  putLe16(bytes + kInitialIpAt, header.initialIP);
  putLe16(bytes + kInitialCsAt, header.initialCS);
  putLe16(bytes + kRelocationOffsetAt, header.relocationOffset);
  putLe16(bytes + kOverlayNumberAt, header.overlayNumber);
  std::memcpy(bytes + kReservedAt, header.reserved, sizeof header.reserved);
  putLe32(bytes + kNewHeaderOffsetAt, header.newHeaderOffset);
}

ExeHeader decodeExeHeader(const uint8_t bytes[kExeHeaderSize]) {
  ExeHeader header;
  header.signature = getLe16(bytes + kSignatureAt);
  header.lastPageBytes = getLe16(bytes + kLastPageBytesAt);
  header.pageCount = getLe16(bytes + kPageCountAt);
  header.relocationCount = getLe16(bytes + kRelocationCountAt);
  header.headerParagraphs = getLe16(bytes + kHeaderParagraphsAt);
  header.minAlloc = getLe16(bytes + kMinAllocAt);
  header.maxAlloc = getLe16(bytes + kMaxAllocAt);
  header.initialSS = getLe16(bytes + kInitialSsAt);
  header.initialSP = getLe16(bytes + kInitialSpAt);
  header.checksum = getLe16(bytes + kChecksumAt);
  header.initialIP = getLe16(bytes + kInitialIpAt);
  header.initialCS = getLe16(bytes + kInitialCsAt);
  header.relocationOffset = getLe16(bytes + kRelocationOffsetAt);
  header.overlayNumber = getLe16(bytes + kOverlayNumberAt);
  std::memcpy(header.reserved, bytes + kReservedAt, sizeof header.reserved);
  header.newHeaderOffset = getLe32(bytes + kNewHeaderOffsetAt);
  return header;
}

int readExeHeader(FILE* source, ExeHeader& header) {
  // Zero-filled so that bytes past the end of a short source decode as zero; for example, a
  // 10-byte file yields checksum 0.
  uint8_t bytes[kExeHeaderSize] = {};
  size_t got = std::fread(bytes, 1, sizeof bytes, source);
  // A short count with no stream error means end of file, not failure: the partial header is still
  // decoded and the count is returned. On an error, `header` is left untouched.
  if (got < sizeof bytes && std::ferror(source)) return setErrorFromErrno();
  header = decodeExeHeader(bytes);
  return int(got);
}

bool isExeFile(const ExeHeader& header, int bytesRead) {
  // Both tests are needed: a 63-byte file that starts with MZ decodes to the right signature, but
  // its count rejects it.
  return bytesRead == int(kExeHeaderSize) && header.signature == kExeSignature;
}

uint32_t headerLength(const ExeHeader& header) { return uint32_t(header.headerParagraphs) * 16u; }

uint32_t fileImageLength(const ExeHeader& header) {
  uint32_t length = uint32_t(header.pageCount) * 512u;
  // For example, 3 pages with lastPageBytes 1 give 1536 - 511 = 1025; lastPageBytes 0 means the
  // last page is full.
  if (header.lastPageBytes != 0) length -= 512u - header.lastPageBytes;
  return length;
}

// Nothing checks that the header fits. For example, 1 page with 16 last bytes and 32 paragraphs
// gives 16 - 512, which wraps to 0xFFFFFE10, and so fails any test for more than 64K.
uint32_t loadImageLength(const ExeHeader& header) { return fileImageLength(header) - headerLength(header); }
