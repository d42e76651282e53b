#include "swaf_checksum.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>

namespace {

// Bytes with every value in every position of a word, but no pattern a
// CRC would miss.
std::string mixedBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  return bytes;
}

uint32_t crcOf(const std::string& bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

// CRC-32 as zip has it: the check value of "123456789".
TEST(SwafChecksumTest, IsTheCrcOfZip) {
  EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32Update(crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

// The CRC of two parts joined, from the CRCs of the parts, equals the CRC
// of the whole, for empty parts and for lengths with many bits set.
TEST(SwafChecksumTest, CombinesTheCrcsOfTwoParts) {
  const std::string whole = mixedBytes(300000, 5);
  for (size_t split : {size_t(0), size_t(1), size_t(128), size_t(128 + 1), size_t(65535),
                       size_t(131071), size_t(299999), size_t(300000)}) {
    SCOPED_TRACE(split);
    const std::string a = whole.substr(0, split);
    const std::string b = whole.substr(split);
    EXPECT_EQ(crc32Combine(crcOf(a), crcOf(b), b.size()), crcOf(whole));
  }
}

// The checksum of an SWA file is that of its header, with the checksum's
// own fields zero, followed by its data; whatever the header held there.
TEST(SwafChecksumTest, ChecksumOfAnSwaFile) {
  SwaHeader header;
  header.start("BIG.DAT");
  header.buildBanner("BIG.DAT");
  const std::string data = mixedBytes(5000, 6);
  header.totalSize = 9000;
  header.dataOffset = 4000;
  header.dataLength = static_cast<uint32_t>(data.size());
  uint8_t bytes[kSwaHeaderSize];
  header.encode(bytes);
  const uint32_t expected = crcOf(std::string(reinterpret_cast<char*>(bytes), sizeof bytes) + data);
  for (uint32_t stored : {0u, 0x12345678u}) {
    header.checksum = stored;
    EXPECT_EQ(swaChecksum(header, crcOf(data), data.size()), expected);
  }
}

}  // namespace
