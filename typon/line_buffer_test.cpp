#include "line_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const LineBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.bytes()), buffer.length());
}

Ruler rulerOf(const std::string& line) {
  return Ruler(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

void appendText(LineBuffer& buffer, const std::string& bytes) {
  for (char c : bytes) buffer.append(uint8_t(c), true);
}

TEST(LineBuffer, TabsOnTheDefaultRuler) {
  struct Case {
    size_t from;
    size_t to;
  };
  const Case cases[] = {{0, 7}, {6, 7}, {7, 15}, {8, 15}, {71, 79}, {78, 79}, {79, 80}, {80, 81}, {200, 201}};
  Ruler ruler;
  for (const Case& c : cases) {
    LineBuffer buffer;
    appendText(buffer, std::string(c.from, 'x'));
    buffer.tab(ruler, ' ');
    EXPECT_EQ(buffer.column(), c.to) << "from " << c.from;
    EXPECT_EQ(text(buffer), std::string(c.from, 'x') + std::string(c.to - c.from, ' '));
  }
}

TEST(LineBuffer, RightDecimalAndLeftStops) {
  struct Case {
    std::string ruler;
    std::string before;  // text in front of the tab
    std::string after;   // text behind it
    std::string line;
  };
  const Case cases[] = {
      // 'R' at column 20: the text ends on the stop column.
      {">" + std::string(19, '-') + "R", "", "ab", std::string(19, ' ') + "ab"},
      // '.' at column 10: the '.' lands on the stop column.
      {">" + std::string(9, '-') + ".", "", "12.5", std::string(8, ' ') + "12.5"},
      {">" + std::string(9, '-') + ".", "", "1234", std::string(6, ' ') + "1234"},
      {">--L", "", "ab", "   ab"},
      {">--!", "x", "ab", "x  ab"},
      // Text longer than the fill: the alignment ends and the rest follows.
      {">---R", "", "abcdefg", " abcdefg"},
      // A carriage return ends the alignment: "ab" is pulled, "cd" follows.
      {">" + std::string(9, '-') + "R", "", "ab\rcd", std::string(9, ' ') + "abcd"},
  };
  for (const Case& c : cases) {
    LineBuffer buffer;
    appendText(buffer, c.before);
    buffer.tab(rulerOf(c.ruler), ' ');
    for (char byte : c.after) {
      if (byte == '\r') {
        buffer.endAlignment();
      } else {
        if (byte == '.' && buffer.decimalAlignmentPending()) buffer.endAlignment();
        buffer.append(uint8_t(byte), true);
      }
    }
    EXPECT_EQ(text(buffer), c.line) << c.ruler << " " << c.after;
  }
}

TEST(LineBuffer, RightAlignmentCarriesNonCountingBytesAlong) {
  LineBuffer buffer;
  buffer.tab(rulerOf(">-----R"), ' ');
  buffer.append('a', true);
  buffer.attribute = kBold;
  buffer.append(200, false);
  buffer.append('b', true);
  EXPECT_EQ(text(buffer), std::string(5, ' ') + "a\xc8" "b");
  EXPECT_EQ(buffer.attributes()[6], kBold);
  EXPECT_EQ(buffer.column(), 7u);
}

TEST(LineBuffer, FullBufferKeepsItsLastPlaceAndEndsATab) {
  // Bytes that take no column fill the buffer while the column stays small;
  // a tab on a long ruler without stops must still end.
  Ruler longRuler = rulerOf(">" + std::string(1023, '-'));
  LineBuffer buffer;
  for (int i = 0; i < 1000; ++i) buffer.append(200, false);
  buffer.tab(longRuler, ' ');
  EXPECT_EQ(buffer.length(), LineBuffer::kCapacity);
  EXPECT_EQ(buffer.column(), 24u);
  buffer.append('z', true);
  EXPECT_EQ(buffer.bytes()[LineBuffer::kCapacity - 1], 'z');
  EXPECT_EQ(buffer.length(), LineBuffer::kCapacity);
}

TEST(LineBuffer, AlignmentOnAFullBufferStaysInside) {
  // A right stop reached just as the buffer fills, then more bytes that take
  // no column and bytes that do: nothing may move outside the buffer.
  std::string ruler = ">" + std::string(1022, '-') + "R";
  LineBuffer buffer;
  buffer.tab(rulerOf(ruler), ' ');
  for (int i = 0; i < 3000; ++i) buffer.append(uint8_t(i % 2 ? 'n' : 200), i % 2 != 0);
  EXPECT_EQ(buffer.length(), LineBuffer::kCapacity);
}

TEST(LineBuffer, TrimBlanksAtBothEnds) {
  LineBuffer buffer;
  for (uint8_t byte : {uint8_t(' '), uint8_t(255), uint8_t(9), uint8_t('a'), uint8_t(' '), uint8_t('b'),
                       uint8_t(13), uint8_t(10), uint8_t(' ')}) {
    buffer.append(byte, true);
  }
  buffer.trimBlanks();
  EXPECT_EQ(text(buffer), "a b");
  LineBuffer blank;
  blank.append(' ', true);
  blank.trimBlanks();
  EXPECT_EQ(blank.length(), 0u);
}

}  // namespace
