#include "swaf_checksum.h"

#include <libdeflate.h>

#include <array>
#include <cstring>

namespace {

// CRC-32's polynomial, bit-reflected: bit 31 stands for x^0.
constexpr uint32_t kPolynomial = 0xEDB88320u;

// a(x) * b(x) modulo the polynomial, both reflected.
constexpr uint32_t multiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
    if ((a & bit) != 0) product ^= b;
    b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(2^k) modulo the polynomial, for k = 0 .. 63.
constexpr std::array<uint32_t, 64> kPowersOfX = [] {
  std::array<uint32_t, 64> powers{};
  powers[0] = 1u << 30;  // x^1
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = multiplyModulo(powers[k - 1], powers[k - 1]);
  return powers;
}();

}  // namespace

uint32_t crc32Update(uint32_t crc, const void* bytes, size_t count) {
  return libdeflate_crc32(crc, bytes, count);
}

uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
  // Appending B shifts A's remainder by 8 * lengthB bits: multiply it by
  // x^(8 * lengthB), built from the powers x^(2^k), starting at x^8.
  uint32_t shift = 1u << 31;  // x^0
  for (size_t k = 3; lengthB != 0 && k < kPowersOfX.size(); ++k, lengthB >>= 1) {
    if ((lengthB & 1) != 0) shift = multiplyModulo(kPowersOfX[k], shift);
  }
  return multiplyModulo(shift, crcA) ^ crcB;
}

uint32_t swaChecksum(const uint8_t headerBytes[kSwaHeaderSize], uint32_t dataCrc,
                     uint64_t dataLength) {
  uint8_t bytes[kSwaHeaderSize];
  memcpy(bytes, headerBytes, sizeof bytes);
  SwaHeader::clearChecksum(bytes);
  return crc32Combine(crc32Update(0, bytes, sizeof bytes), dataCrc, dataLength);
}

uint32_t swaChecksum(const SwaHeader& header, uint32_t dataCrc, uint64_t dataLength) {
  uint8_t bytes[kSwaHeaderSize];
  header.encode(bytes);
  return swaChecksum(bytes, dataCrc, dataLength);
}

void ChecksumOfCopy::copied(uint64_t bytes) {
  if (next_ != nullptr) next_->copied(bytes);
}

void ChecksumOfCopy::moved(const char* bytes, size_t count) { crc_ = crc32Update(crc_, bytes, count); }
