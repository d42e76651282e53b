#include "code_page_437.h"

#include <gtest/gtest.h>

#include <random>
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

// The UTF-8 of code page 437 text, one byte at a time.
std::string glyphByGlyph(const std::string& text) {
  std::string utf8;
  for (char c : text) {
    const char* glyph = cp437Glyph(static_cast<unsigned char>(c));
    utf8 += glyph != nullptr ? std::string(glyph) : std::string(1, c);
  }
  return utf8;
}

// Text that is mostly letters and escape sequences with glyphs between them,
// and text that is mostly glyphs, at every length around the pieces the
// conversion takes at once and from every place within them: each byte
// comes out as its glyph alone, with no byte written past the end.
TEST(CodePageTest, ConversionInPiecesMatchesGlyphByGlyph) {
  std::mt19937 random(437);
  const std::string passing = "AZaz09 ~\x1b[;m\r\n\t\a\b\f";
  for (int glyphsIn16 : {0, 1, 3, 8, 16}) {
    std::string text;
    for (int i = 0; i < 4096; ++i) {
      if (static_cast<int>(random() % 16) < glyphsIn16) {
        int glyph = static_cast<int>(random() % 160);
        // The upper half, DEL and the control bytes with glyphs.
        text += char(glyph < 128 ? 0x80 + glyph : glyph < 129 ? 0x7F : 1 + (glyph - 129) % 31);
      } else {
        text += passing[random() % passing.size()];
      }
    }
    for (size_t from = 0; from < 17; ++from) {
      for (size_t length = 0; from + length <= text.size(); length += length < 70 ? 1 : 257) {
        SCOPED_TRACE(testing::Message() << glyphsIn16 << " glyphs in 16, " << from << "+" << length);
        std::string piece = text.substr(from, length);
        std::string out(length * kMaxUtf8PerCp437Byte + 1 + 16, '\xAA');
        size_t size = cp437ToUtf8(piece.data(), length, out.data());
        ASSERT_EQ(out.substr(0, size), glyphByGlyph(piece));
        ASSERT_EQ(out.substr(length * kMaxUtf8PerCp437Byte + 1), std::string(16, '\xAA'));
      }
    }
  }
}

}  // namespace
