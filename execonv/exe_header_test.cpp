/*
 * Tests the header codec and the derived lengths. Encoding must put each field little-endian at
 * its offset, and decoding must round-trip it. Table-driven cases fix the 32-bit length
 * arithmetic, wrap-around included. Real files opened through stdio show the counts readExeHeader
 * returns for short files and how it reports a read failure.
 */
#include "exe_header.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/program_runner.h"

namespace {

TEST(ExeHeader, EncodesEveryFieldLittleEndianAtItsOffset) {
  ExeHeader header;
  header.signature = 0x5A4D;
  header.lastPageBytes = 0x0102;
  header.pageCount = 0x0304;
  header.relocationCount = 0x0506;
  header.headerParagraphs = 0x0708;
  header.minAlloc = 0x090A;
  header.maxAlloc = 0x0B0C;
  header.initialSS = 0x0D0E;
  header.initialSP = 0x0F10;
  header.checksum = 0x1112;
  header.initialIP = 0x1314;
  header.initialCS = 0x1516;
  header.relocationOffset = 0x1718;
  header.overlayNumber = 0x191A;
  // Each field gets distinct byte values, written high byte first. A swapped or misplaced field
  // therefore shows up at a specific offset; for example, 0x0102 must appear as 02 01 at offset 2.
  for (int i = 0; i < 32; ++i) header.reserved[i] = uint8_t(0xA0 + i);
  header.newHeaderOffset = 0x11223344;

  uint8_t bytes[kExeHeaderSize];
  encodeExeHeader(header, bytes);
  // The first 28 bytes are the fourteen 16-bit fields; 0x5A4D encodes as 'M', 'Z'.
  const uint8_t expectedStart[28] = {'M',  'Z',  0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07,
                                     0x0A, 0x09, 0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F, 0x12, 0x11,
                                     0x14, 0x13, 0x16, 0x15, 0x18, 0x17, 0x1A, 0x19};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(bytes[i], expectedStart[i]) << "offset " << i;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[0x1C + i], 0xA0 + i);
  EXPECT_EQ(bytes[0x3C], 0x44);
  EXPECT_EQ(bytes[0x3D], 0x33);
  EXPECT_EQ(bytes[0x3E], 0x22);
  EXPECT_EQ(bytes[0x3F], 0x11);

  // Encoding the decoded header again must give the same 64 bytes, which shows that decoding reads
  // back every byte that encoding writes.
  ExeHeader back = decodeExeHeader(bytes);
  uint8_t again[kExeHeaderSize];
  encodeExeHeader(back, again);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 64), std::string(reinterpret_cast<char*>(again), 64));
  EXPECT_EQ(back.newHeaderOffset, 0x11223344u);
  EXPECT_EQ(back.initialIP, 0x1314);
}

struct LengthCase {
  uint16_t pageCount;
  uint16_t lastPageBytes;
  uint16_t headerParagraphs;
  uint32_t fileImage;
  uint32_t loadImage;
};

TEST(ExeHeader, DerivedLengthsIn32BitArithmetic) {
  // Each row gives pages, last-page bytes and header paragraphs, then the expected file-image and
  // load-image lengths. For example, {3, 1, 32}: 1536 - 511 = 1025, and less the 512 header bytes
  // that leaves 513.
  const LengthCase cases[] = {
      {3, 0, 32, 1536, 1024},
      {3, 1, 32, 1025, 513},
      {1, 0, 32, 512, 0},
      {129, 0, 32, 66048, 65536},
      {130, 1, 32, 66049, 65537},
      {0xFFFF, 0, 0, 0x1FFFE00, 0x1FFFE00},
      // A header longer than the file image wraps round far above 64K.
      {1, 16, 32, 16, 0xFFFFFE10},
      {2, 0, 0xFFFF, 1024, uint32_t(1024 - 0xFFFF0)},
  };
  for (const LengthCase& c : cases) {
    ExeHeader header;
    header.pageCount = c.pageCount;
    header.lastPageBytes = c.lastPageBytes;
    header.headerParagraphs = c.headerParagraphs;
    SCOPED_TRACE(testing::Message() << c.pageCount << " pages, " << c.lastPageBytes << " bytes, "
                                    << c.headerParagraphs << " paragraphs");
    EXPECT_EQ(headerLength(header), uint32_t(c.headerParagraphs) * 16);
    EXPECT_EQ(fileImageLength(header), c.fileImage);
    EXPECT_EQ(loadImageLength(header), c.loadImage);
    // A length above 64K must stay above it as an unsigned value; KANTREL's over-64K check relies
    // on this.
    if (c.loadImage > 65536) {
      EXPECT_GT(loadImageLength(header), 65536u);
    }
  }
}

struct ReadCase {
  const char* what;
  std::string contents;
  int bytesRead;
  bool isExe;
};

TEST(ExeHeader, ReadsUpTo64BytesAndTellsAnExeFile) {
  // Non-zero filler after the signature, so that a full read cannot be mistaken for zero-filled
  // bytes.
  const std::string mz64 = "MZ" + std::string(62, '\x01');
  const ReadCase cases[] = {
      {"empty", "", 0, false},
      {"63 bytes starting MZ", "MZ" + std::string(61, '\0'), 63, false},
      {"64 bytes starting MZ", mz64, 64, true},
      {"longer file", mz64 + "more", 64, true},
      {"reversed signature", "ZM" + std::string(62, '\0'), 64, false},
      {"no signature", std::string(100, 'x'), 64, false},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.write("f.bin", c.contents);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ExeHeader header;
    // Preset to a non-zero value, so the check below proves that readExeHeader overwrote it with
    // zero when the file ended before the checksum.
    header.checksum = 0xAAAA;
    EXPECT_EQ(readExeHeader(file, header), c.bytesRead);
    EXPECT_EQ(isExeFile(header, c.bytesRead), c.isExe);
    std::fclose(file);
    // The checksum occupies offsets 0x12 and 0x13, so any read shorter than 0x14 bytes leaves it
    // past the end of the file.
    if (c.bytesRead < 0x14) {
      EXPECT_EQ(header.checksum, 0) << "bytes beyond the end read as zero";
    }
  }
}

TEST(ExeHeader, ReadFailureIsReported) {
  TempDir dir;
  // A directory opens for reading but cannot be read.
  FILE* file = std::fopen(dir.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ExeHeader header;
  // -1 comes from the error branch: fread fails with ferror set, unlike a short read at end of
  // file.
  EXPECT_EQ(readExeHeader(file, header), -1);
  std::fclose(file);
}

}  // namespace
