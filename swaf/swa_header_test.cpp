/*
 * Checks SwaHeader against fixed bytes and texts: the banner for several names and disk numbers,
 * every byte of an encoded header and its decoding, the limits on long names, which fields decide
 * set membership, and the names swaFileName() derives. Each test builds headers through start()
 * and buildBanner() as a writer would.
 */
#include "swa_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string bannerOf(const char* namePart, uint32_t disk) {
  SwaHeader header;
  header.start(namePart);
  // Set after start(), which always sets disk 1, and before buildBanner(), which prints it.
  header.diskNumber = disk;
  header.buildBanner(namePart);
  return header.banner;
}

TEST(SwaHeaderTest, BannerTexts) {
  struct Case {
    const char* name;
    uint32_t disk;
    const char* banner;
  } cases[] = {
      {"REPORT.DOC", 1, "SWA file containing REPORT.DOC   , disk 00000001.\n\x1A"},
      {"ABCDEFGH.TXT", 255, "SWA file containing ABCDEFGH.TXT , disk 000000ff.\n\x1A"},
      {"A.TXT", 4096, "SWA file containing A.TXT        , disk 00001000.\n\x1A"},
      {"a-name-of-twenty-two.x", 10, "SWA file containing a-name-of-twenty-two.x, disk 0000000a.\n\x1A"},
  };
  // Names shorter than 13 bytes are padded with spaces to 13; the 22-byte name is neither padded
  // nor cut, being within the 47 bytes the banner allows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bannerOf(c.name, c.disk), c.banner);
  }
  // 51 bytes: 20 for "SWA file containing ", 13 for the padded name, 7 for ", disk ", 8 hex
  // digits, 2 for the period and newline, and 1 for 0x1A.
  EXPECT_EQ(strlen(cases[0].banner), 51u);
}

TEST(SwaHeaderTest, EveryByteOfTheEncodedHeader) {
  SwaHeader header;
  header.start("REPORT.DOC");
  header.totalSize = 0x01020304;
  header.lastWriteDate = 0x1AD5;
  header.lastWriteTime = 0xB3C0;
  header.diskNumber = 0x0A0B0C0D;
  header.dataOffset = 0x11223344;
  header.dataLength = 0x55667788;
  header.checksum = 0xC1C2C3C4;
  header.buildBanner("REPORT.DOC");
  uint8_t bytes[kSwaHeaderSize];
  // Filled with 0xEE so that any byte encode() does not write shows up in the comparison.
  memset(bytes, 0xEE, sizeof bytes);
  header.encode(bytes);

  // The banner's 51 bytes, then zero bytes up to offset 86, then the 42 bytes of fields in file
  // order.
  uint8_t expected[kSwaHeaderSize] = {};
  const char banner[] = "SWA file containing REPORT.DOC   , disk 0a0b0c0d.\n\x1A";
  memcpy(expected, banner, strlen(banner));
  const uint8_t tail[] = {
      0xAD, 0x1C, 0xD9, 0xBA,                                        // 86 signature
      0x01,                                                          // 90 format
      0xC4, 0xC3,                                                    // 91 checksum, low half
      'R', 'E', 'P', 'O', 'R', 'T', '.', 'D', 'O', 'C', 0, 0, 0,     // 93 name
      0x04, 0x03, 0x02, 0x01,                                        // 106 totalSize
      0xD5, 0x1A,                                                    // 110 date
      0xC0, 0xB3,                                                    // 112 time
      0x0D, 0x0C, 0x0B, 0x0A,                                        // 114 diskNumber
      0x44, 0x33, 0x22, 0x11,                                        // 118 dataOffset
      0x88, 0x77, 0x66, 0x55,                                        // 122 dataLength
      0xC2, 0xC1,                                                    // 126 checksum, high half
  };
  static_assert(sizeof tail == kSwaHeaderSize - kSwaBannerSize);
  memcpy(expected + kSwaBannerSize, tail, sizeof tail);
  // Compared as strings of all 128 bytes, zero bytes included, so a failure shows where they part.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
            std::string(reinterpret_cast<char*>(expected), sizeof expected));

  // Decoding the same bytes must give back every field written.
  SwaHeader back;
  back.decode(bytes);
  EXPECT_TRUE(back.isSwaHeader());
  EXPECT_TRUE(back.sameSet(header));
  EXPECT_STREQ(back.name, "REPORT.DOC");
  EXPECT_STREQ(back.banner, banner);
  EXPECT_EQ(back.totalSize, header.totalSize);
  EXPECT_EQ(back.lastWriteDate, header.lastWriteDate);
  EXPECT_EQ(back.lastWriteTime, header.lastWriteTime);
  EXPECT_EQ(back.diskNumber, header.diskNumber);
  EXPECT_EQ(back.checksum, header.checksum);
  EXPECT_EQ(back.dataOffset, header.dataOffset);
  EXPECT_EQ(back.dataLength, header.dataLength);
}

// A long name part keeps the name field's zero byte and the banner's: the
// name field takes the first 12 bytes, the banner up to 47, and neither cuts
// a UTF-8 character in two.
TEST(SwaHeaderTest, LongNamesStayInsideTheirFields) {
  std::string longName(200, 'n');
  SwaHeader header;
  header.start(longName.c_str());
  header.buildBanner(longName.c_str());
  EXPECT_EQ(std::string(header.name), std::string(12, 'n'));
  EXPECT_EQ(std::string(header.banner),
            "SWA file containing " + std::string(47, 'n') + ", disk 00000001.\n\x1A");
  uint8_t bytes[kSwaHeaderSize];
  header.encode(bytes);
  // Offset 85 is the banner field's last byte and 105 (93 + 12) the name field's: both must stay
  // zero.
  EXPECT_EQ(bytes[kSwaBannerSize - 1], 0);
  EXPECT_EQ(bytes[93 + 12], 0);

  // "aaaaaaaaaaa" and a two-byte character: the character would straddle the
  // 12-byte limit, so it goes as a whole.
  header.start("aaaaaaaaaaa\xC3\xA9.txt");
  EXPECT_STREQ(header.name, "aaaaaaaaaaa");
}

TEST(SwaHeaderTest, SetMembership) {
  SwaHeader a;
  a.start("BIG.DAT");
  a.totalSize = 1000;
  a.lastWriteDate = 1;
  a.lastWriteTime = 2;
  // b differs only in disk number, offset and length, which sameSet() ignores.
  SwaHeader b = a;
  b.diskNumber = 2;
  b.dataOffset = 500;
  b.dataLength = 500;
  EXPECT_TRUE(a.sameSet(b));
  // Each call changes one field on a copy of a; sameSet() must then say no.
  auto differs = [&](auto change) {
    SwaHeader c = a;
    change(c);
    return !a.sameSet(c);
  };
  EXPECT_TRUE(differs([](SwaHeader& c) { c.totalSize = 999; }));
  EXPECT_TRUE(differs([](SwaHeader& c) { c.lastWriteDate = 9; }));
  EXPECT_TRUE(differs([](SwaHeader& c) { c.lastWriteTime = 9; }));
  EXPECT_TRUE(differs([](SwaHeader& c) { c.name[0] = 'X'; }));
  EXPECT_TRUE(differs([](SwaHeader& c) { c.signature = 0; }));
  EXPECT_TRUE(differs([](SwaHeader& c) { c.format = 2; }));
}

TEST(SwaHeaderTest, SwaFileNames) {
  EXPECT_EQ(swaFileName("REPORT.DOC"), "REPORT.swa");
  EXPECT_EQ(swaFileName("ARCHIVE"), "ARCHIVE.swa");
  // With several dots only the part after the last is replaced.
  EXPECT_EQ(swaFileName("A.B.TXT"), "A.B.swa");
  EXPECT_EQ(swaFileName("backup.tar.gz"), "backup.tar.swa");
}

}  // namespace
