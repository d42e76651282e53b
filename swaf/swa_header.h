// The SWA file: a 128-byte header and one run of the stored file's bytes.
// The header is kept as fields in memory and turned into bytes (and back)
// field by field, little-endian, never by copying the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kSwaHeaderSize = 128;
constexpr size_t kSwaBannerSize = 86;
constexpr size_t kSwaNameSize = 13;     // 12 characters and a zero byte
constexpr uint32_t kSwaSignature = 0xBAD91CADu;
constexpr uint8_t kSwaFormat = 1;

struct SwaHeader {
  char banner[kSwaBannerSize] = {};
  uint32_t signature = 0;
  uint8_t format = 0;
  char name[kSwaNameSize] = {};
  uint32_t totalSize = 0;
  uint16_t lastWriteDate = 0;
  uint16_t lastWriteTime = 0;
  uint32_t diskNumber = 0;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  // The checksum of the file (see swaf_checksum.h), 0 when none is stored:
  // its low half at offset 91, its high half at offset 126, the two fields
  // that readers of the format pass over.
  uint32_t checksum = 0;

  // Starts the header of a new set: everything zero, then the signature, the
  // format, the stored file's name part and disk 1. A name part longer than
  // 12 bytes is shortened to its first 12 (never splitting a UTF-8
  // character), so the field always keeps its zero byte.
  void start(const char* namePart);

  // Rebuilds the banner for the current disk number: "SWA file containing
  // <name>, disk <8 hex digits>.\n" and 0x1A, zero bytes behind it. The
  // banner shows the whole name part up to the 47 bytes that the field can
  // hold with its zero byte.
  void buildBanner(const char* namePart);

  // The 128 bytes as they stand in the file.
  void encode(uint8_t bytes[kSwaHeaderSize]) const;

  // Reads the fields from 128 bytes of a file (`name` and `banner` always
  // end with a zero byte in memory).
  void decode(const uint8_t bytes[kSwaHeaderSize]);

  // Sets the two checksum fields of the 128 header bytes to zero.
  static void clearChecksum(uint8_t bytes[kSwaHeaderSize]);

  // True when the signature and the format are those of an SWA file.
  bool isSwaHeader() const;

  // True when the banner starts as a writer starts it: a header whose
  // signature or format was damaged is still told from another file.
  bool hasSwaBanner() const;

  // True when `other` was written in the same PUT run as this one: same
  // signature, format, name, total size and last-write stamp.
  bool sameSet(const SwaHeader& other) const;
};

// The SWA file name for a stored file's name part: the extension (from the
// last '.') replaced by ".swa", or ".swa" appended when there is no '.'.
std::string swaFileName(const std::string& namePart);

// The length of the longest prefix of `text`, at most `limit` bytes, that
// ends on a UTF-8 character boundary.
size_t prefixLength(const char* text, size_t limit);
