/*
 * Turns SwaHeader fields into the 128 header bytes and back, builds the banner, and compares
 * headers of one set. prefixLength() bounds both the name field and the banner's copy of the name
 * without splitting a UTF-8 character.
 */
#include "swa_header.h"

#include <cstdio>
#include <cstring>

#include "little_endian.h"

namespace {

// Field offsets within the 128 bytes.
constexpr size_t kSignatureAt = 86;
constexpr size_t kFormatAt = 90;
constexpr size_t kChecksumLowAt = 91;
constexpr size_t kChecksumHighAt = 126;
constexpr size_t kNameAt = 93;
constexpr size_t kTotalSizeAt = 106;
constexpr size_t kDateAt = 110;
constexpr size_t kTimeAt = 112;
constexpr size_t kDiskNumberAt = 114;
constexpr size_t kDataOffsetAt = 118;
constexpr size_t kDataLengthAt = 122;

// The banner text around the name: 20 bytes before it, 18 behind it (", disk
// ", 8 digits, ".\n", 0x1A), and the zero byte within 86 bytes.
constexpr size_t kBannerNameRoom = kSwaBannerSize - 1 - 20 - 18;

}  // namespace

size_t prefixLength(const char* text, size_t limit) {
  size_t length = strlen(text);
  if (length <= limit) return length;
  // Step back over continuation bytes so that the cut falls before a
  // character's first byte.
  size_t cut = limit;
  while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
  // text[limit] is the first byte left out: for "aaaaaaaaaaa" followed by C3 A9 and limit 12 it is
  // A9, so the cut steps back to 11, where C3 starts the character.
  return cut;
}

void SwaHeader::start(const char* namePart) {
  *this = SwaHeader{};
  signature = kSwaSignature;
  format = kSwaFormat;
  memcpy(name, namePart, prefixLength(namePart, kSwaNameSize - 1));
  diskNumber = 1;
}

void SwaHeader::buildBanner(const char* namePart) {
  memset(banner, 0, sizeof banner);
  int shown = int(prefixLength(namePart, kBannerNameRoom));
  // The name is padded to 13 columns and cut at 47 bytes; 20 + 47 + 18 fills 85 bytes, leaving the
  // last of the 86 for the zero byte.
  snprintf(banner, sizeof banner, "SWA file containing %-13.*s, disk %08lx.\n\x1A", shown, namePart,
           static_cast<unsigned long>(diskNumber));
}

void SwaHeader::encode(uint8_t bytes[kSwaHeaderSize]) const {
  memset(bytes, 0, kSwaHeaderSize);
  memcpy(bytes, banner, kSwaBannerSize);
  putLe32(bytes + kSignatureAt, signature);
  bytes[kFormatAt] = format;
  memcpy(bytes + kNameAt, name, kSwaNameSize);
  putLe32(bytes + kTotalSizeAt, totalSize);
  putLe16(bytes + kDateAt, lastWriteDate);
  putLe16(bytes + kTimeAt, lastWriteTime);
  putLe32(bytes + kDiskNumberAt, diskNumber);
  putLe32(bytes + kDataOffsetAt, dataOffset);
  putLe32(bytes + kDataLengthAt, dataLength);
  putLe16(bytes + kChecksumLowAt, static_cast<uint16_t>(checksum));
  putLe16(bytes + kChecksumHighAt, static_cast<uint16_t>(checksum >> 16));
}

void SwaHeader::decode(const uint8_t bytes[kSwaHeaderSize]) {
  memcpy(banner, bytes, kSwaBannerSize);
  // The zero bytes are forced in memory because a file's bytes need not end either field.
  banner[kSwaBannerSize - 1] = 0;
  signature = getLe32(bytes + kSignatureAt);
  format = bytes[kFormatAt];
  memcpy(name, bytes + kNameAt, kSwaNameSize);
  name[kSwaNameSize - 1] = 0;
  totalSize = getLe32(bytes + kTotalSizeAt);
  lastWriteDate = getLe16(bytes + kDateAt);
  lastWriteTime = getLe16(bytes + kTimeAt);
  diskNumber = getLe32(bytes + kDiskNumberAt);
  dataOffset = getLe32(bytes + kDataOffsetAt);
  dataLength = getLe32(bytes + kDataLengthAt);
  checksum = uint32_t(getLe16(bytes + kChecksumLowAt)) | uint32_t(getLe16(bytes + kChecksumHighAt)) << 16;
}

void SwaHeader::clearChecksum(uint8_t bytes[kSwaHeaderSize]) {
  putLe16(bytes + kChecksumLowAt, 0);
  putLe16(bytes + kChecksumHighAt, 0);
}

bool SwaHeader::isSwaHeader() const { return signature == kSwaSignature && format == kSwaFormat; }

bool SwaHeader::hasSwaBanner() const {
  static constexpr char kStart[] = "SWA file containing ";
  // Compares the 20 characters without the literal's zero byte, so any name may follow.
  return memcmp(banner, kStart, sizeof kStart - 1) == 0;
}

bool SwaHeader::sameSet(const SwaHeader& other) const {
  // Disk number, offset, length, checksum and banner are left out: they differ from diskette to
  // diskette of one set.
  return isSwaHeader() && other.isSwaHeader() && memcmp(name, other.name, kSwaNameSize) == 0 &&
         totalSize == other.totalSize && lastWriteDate == other.lastWriteDate &&
         lastWriteTime == other.lastWriteTime;
}

std::string swaFileName(const std::string& namePart) {
  size_t dot = namePart.rfind('.');
  // Only the last dot counts: "A.B.TXT" gives "A.B.swa", and a name whose only dot is its first
  // byte, such as ".cfg", gives just ".swa".
  return (dot == std::string::npos ? namePart : namePart.substr(0, dot)) + ".swa";
}
