#include "exe_header.h"

#include <cstring>

#include "platform.h"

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
  kReservedAt = 0x1C,
  kNewHeaderOffsetAt = 0x3C,
};

void putWord(uint8_t* bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

uint16_t getWord(const uint8_t* bytes, size_t at) {
  return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

void encodeExeHeader(const ExeHeader& header, uint8_t bytes[kExeHeaderSize]) {
  putWord(bytes, kSignatureAt, header.signature);
  putWord(bytes, kLastPageBytesAt, header.lastPageBytes);
  putWord(bytes, kPageCountAt, header.pageCount);
  putWord(bytes, kRelocationCountAt, header.relocationCount);
  putWord(bytes, kHeaderParagraphsAt, header.headerParagraphs);
  putWord(bytes, kMinAllocAt, header.minAlloc);
  putWord(bytes, kMaxAllocAt, header.maxAlloc);
  putWord(bytes, kInitialSsAt, header.initialSS);
  putWord(bytes, kInitialSpAt, header.initialSP);
  putWord(bytes, kChecksumAt, header.checksum);
  putWord(bytes, kInitialIpAt, header.initialIP);
  putWord(bytes, kInitialCsAt, header.initialCS);
  putWord(bytes, kRelocationOffsetAt, header.relocationOffset);
  putWord(bytes, kOverlayNumberAt, header.overlayNumber);
  std::memcpy(bytes + kReservedAt, header.reserved, sizeof header.reserved);
  putWord(bytes, kNewHeaderOffsetAt, uint16_t(header.newHeaderOffset));
  putWord(bytes, kNewHeaderOffsetAt + 2, uint16_t(header.newHeaderOffset >> 16));
}

ExeHeader decodeExeHeader(const uint8_t bytes[kExeHeaderSize]) {
  ExeHeader header;
  header.signature = getWord(bytes, kSignatureAt);
  header.lastPageBytes = getWord(bytes, kLastPageBytesAt);
  header.pageCount = getWord(bytes, kPageCountAt);
  header.relocationCount = getWord(bytes, kRelocationCountAt);
  header.headerParagraphs = getWord(bytes, kHeaderParagraphsAt);
  header.minAlloc = getWord(bytes, kMinAllocAt);
  header.maxAlloc = getWord(bytes, kMaxAllocAt);
  header.initialSS = getWord(bytes, kInitialSsAt);
  header.initialSP = getWord(bytes, kInitialSpAt);
  header.checksum = getWord(bytes, kChecksumAt);
  header.initialIP = getWord(bytes, kInitialIpAt);
  header.initialCS = getWord(bytes, kInitialCsAt);
  header.relocationOffset = getWord(bytes, kRelocationOffsetAt);
  header.overlayNumber = getWord(bytes, kOverlayNumberAt);
  std::memcpy(header.reserved, bytes + kReservedAt, sizeof header.reserved);
  header.newHeaderOffset =
      uint32_t(getWord(bytes, kNewHeaderOffsetAt)) | uint32_t(getWord(bytes, kNewHeaderOffsetAt + 2)) << 16;
  return header;
}

int readExeHeader(FILE* source, ExeHeader& header) {
  uint8_t bytes[kExeHeaderSize] = {};
  size_t got = std::fread(bytes, 1, sizeof bytes, source);
  if (got < sizeof bytes && std::ferror(source)) return setErrorFromErrno();
  header = decodeExeHeader(bytes);
  return int(got);
}

bool isExeFile(const ExeHeader& header, int bytesRead) {
  return bytesRead == int(kExeHeaderSize) && header.signature == kExeSignature;
}

uint32_t headerLength(const ExeHeader& header) { return uint32_t(header.headerParagraphs) * 16u; }

uint32_t fileImageLength(const ExeHeader& header) {
  uint32_t length = uint32_t(header.pageCount) * 512u;
  if (header.lastPageBytes != 0) length -= 512u - header.lastPageBytes;
  return length;
}

uint32_t loadImageLength(const ExeHeader& header) { return fileImageLength(header) - headerLength(header); }
