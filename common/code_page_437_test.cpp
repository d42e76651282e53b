#include "code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePageTest, GlyphsOfTheDrawingAndControlBytes) {
  EXPECT_STREQ(cp437Glyph(0xB3), "\u2502");
  EXPECT_STREQ(cp437Glyph(0xC4), "\u2500");
  EXPECT_STREQ(cp437Glyph(0x80), "\u00C7");
  EXPECT_STREQ(cp437Glyph(0xFF), "\u00A0");
  EXPECT_STREQ(cp437Glyph(0x01), "\u263A");
  EXPECT_STREQ(cp437Glyph(0x7F), "\u2302");
  EXPECT_STREQ(cp437Glyph(0x1F), "\u25BC");
  for (unsigned char passes : {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1B, 0x20, 0x41, 0x7E}) {
    EXPECT_EQ(cp437Glyph(passes), nullptr) << int(passes);
  }
  for (int byte = 0x80; byte <= 0xFF; ++byte) EXPECT_NE(cp437Glyph(byte), nullptr) << byte;
}

TEST(CodePageTest, ConversionOfEveryByte) {
  std::string all;
  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    all += char(byte);
    const char* glyph = cp437Glyph(static_cast<unsigned char>(byte));
    expected += glyph != nullptr ? std::string(glyph) : std::string(1, char(byte));
  }
  std::string out(all.size() * kMaxUtf8PerCp437Byte + 1, '\0');
  out.resize(cp437ToUtf8(all.data(), all.size(), out.data()));
  EXPECT_EQ(out, expected);
}

}  // namespace
