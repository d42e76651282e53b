// The 64-byte header of a DOS EXE file, how it is read from and written to a
// file (little-endian bytes, field by field), and the lengths derived from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first 64 bytes of an EXE file. Fields are host integers; the byte
// layout lives only in encodeExeHeader/decodeExeHeader.
struct ExeHeader {
  uint16_t signature = 0;         // 0x5A4D, "MZ"
  uint16_t lastPageBytes = 0;     // file image length modulo 512; 0 for a full last page
  uint16_t pageCount = 0;         // 512-byte pages of header and image, the last partial one counted
  uint16_t relocationCount = 0;   // segment relocation items
  uint16_t headerParagraphs = 0;  // header size in 16-byte paragraphs
  uint16_t minAlloc = 0;          // extra paragraphs needed after the load image
  uint16_t maxAlloc = 0;          // extra paragraphs wanted
  uint16_t initialSS = 0;         // relative to the load image
  uint16_t initialSP = 0;
  uint16_t checksum = 0;
  uint16_t initialIP = 0;
  uint16_t initialCS = 0;         // relative to the load image
  uint16_t relocationOffset = 0;  // file offset of the relocation table
  uint16_t overlayNumber = 0;     // 0 for a main program
  uint8_t reserved[32] = {};
  uint32_t newHeaderOffset = 0;   // non-zero in Windows and OS/2 programs
};

constexpr size_t kExeHeaderSize = 64;
constexpr uint16_t kExeSignature = 0x5A4D;

// The 64 little-endian bytes of `header`.
void encodeExeHeader(const ExeHeader& header, uint8_t bytes[kExeHeaderSize]);

// The header held by `bytes`.
ExeHeader decodeExeHeader(const uint8_t bytes[kExeHeaderSize]);

// Reads up to 64 bytes from `source` (open for binary reading, at its start)
// into `header`; bytes beyond the end of the source read as zero. Returns the
// number of bytes read (0 to 64), or -1 with the current error number set
// when the read failed.
int readExeHeader(FILE* source, ExeHeader& header);

// An EXE file: all 64 header bytes were there and they begin with "MZ"
// ("ZM" is not accepted).
bool isExeFile(const ExeHeader& header, int bytesRead);

// headerParagraphs x 16.
uint32_t headerLength(const ExeHeader& header);

// pageCount x 512, less the unused part of a partial last page.
uint32_t fileImageLength(const ExeHeader& header);

// File image less header, in 32-bit unsigned arithmetic: a header longer than
// the file image wraps round to a length far above 64K, never a small one.
uint32_t loadImageLength(const ExeHeader& header);
