/*
 * Tests the line reader and the command readers one function at a time: line cutting at hard and
 * soft ends with the 1024-byte cap, command classification and number parsing, the bounded counts
 * of PageLayout, header slots, and the default ruler. Several cases pin the wrap-around of 16-bit
 * numbers and the layouts that leave no room.
 */
#include "protext_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protext_lines.h"

namespace {

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

std::vector<std::string> readLines(const std::string& document) {
  MemorySource source(document.data(), document.size());
  ProtextLineReader reader(source);
  std::vector<std::string> lines;
  const uint8_t* line;
  size_t length;
  while (reader.next(line, length)) lines.emplace_back(reinterpret_cast<const char*>(line), length);
  return lines;
}

TEST(ProtextLines, CutAtHardAndSoftLineEnds) {
  struct Case {
    std::string document;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\x8a" "b", {"a\x8a", "b"}},
      {"\n\n", {"\n", "\n"}},
      {"last without end", {"last without end"}},
      // Bytes beyond the 1024th are dropped, the line end among them.
      {std::string(2000, 'x') + "\nnext\n", {std::string(1024, 'x'), "next\n"}},
      {std::string(1023, 'y') + "\n", {std::string(1023, 'y') + "\n"}},
      {std::string(1024, 'z') + "\n", {std::string(1024, 'z')}},
  };
  for (const Case& c : cases) EXPECT_EQ(readLines(c.document), c.lines) << c.document.substr(0, 20);
}

TEST(ProtextLines, LinesAcrossReadsAndVeryLongLines) {
  std::string document;
  std::vector<std::string> expected;
  // Over 100,000 bytes, more than one 64 KiB read, so some lines cross a refill.
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(size_t(i % 97), '.') + "\n";
    document += line;
    expected.push_back(line);
  }
  // 200000 bytes span several reads and come back as their first 1024, ended by the soft line end
  // (138).
  document += std::string(200000, 'q') + "\x8a" "tail";
  expected.push_back(std::string(1024, 'q'));
  expected.push_back("tail");
  EXPECT_EQ(readLines(document), expected);
}

TEST(ProtextCommands, ClassifiedInTheirOrder) {
  struct Case {
    const char* line;
    CommandKind kind;
  };
  const Case cases[] = {
      {">", CommandKind::kIgnored},          {">P", CommandKind::kIgnored},
      {">\n", CommandKind::kIgnored},        {">>PL 20\n", CommandKind::kComment},
      {">PA\n", CommandKind::kPageBreak},    {">pl 72\n", CommandKind::kPageLength},
      {">Ce x\n", CommandKind::kCentre},     {">HE2 x\n", CommandKind::kHeader},
      {">fo x\n", CommandKind::kFooter},     {">TM 1\n", CommandKind::kTopMargin},
      {">BM 1\n", CommandKind::kBottomMargin}, {">HM 1\n", CommandKind::kHeaderLines},
      {">FM 1\n", CommandKind::kFooterLines}, {">SM 1\n", CommandKind::kStandardMargin},
      {">OM 1\n", CommandKind::kOddMargin},  {">em 1\n", CommandKind::kEvenMargin},
      {">ZM\n", CommandKind::kZeroMargins},  {">XM 1\n", CommandKind::kOtherMargin},
      {">!-----R\n", CommandKind::kRuler},   {">-.---\n", CommandKind::kRuler},
      {"> !\n", CommandKind::kRuler},        {">L----R\n", CommandKind::kUnrecognised},
      {">XX\n", CommandKind::kUnrecognised}, {">1M\n", CommandKind::kUnrecognised},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(classifyCommand(bytes(line), line.size()), c.kind) << c.line;
  }
}

TEST(ProtextCommands, NumbersReadAsSigned16Bit) {
  struct Case {
    const char* line;
    int16_t value;
  };
  const Case cases[] = {
      {">PL 72\n", 72},     {">PL72", 72},          {">PL  -5\n", -5},   {">PL +7\n", 7},
      {">PL\t3\n", 3},      {">PL\n", 0},           {">PL x9\n", 0},     {">PL 12abc\n", 12},
      {">PL 32767\n", 32767}, {">PL 32768\n", -32768}, {">PL 40000\n", -25536},
      {">PL 65536\n", 0},   {">PL -65537\n", -1},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(commandNumber(bytes(line), line.size()), c.value) << c.line;
  }
  // Twenty nines, taken modulo 65536 digit by digit, as the 16-bit reading did.
  std::string line = ">PL 99999999999999999999\n";
  uint16_t expected = 0;
  for (int i = 0; i < 20; ++i) expected = uint16_t(expected * 10u + 9u);
  EXPECT_EQ(commandNumber(bytes(line), line.size()), int16_t(expected));
}

PageLayout layoutAfter(const std::vector<std::string>& commands) {
  PageLayout layout;
  for (const std::string& command : commands) {
    CommandKind kind = classifyCommand(bytes(command), command.size());
    // Every command in a case must be a layout command.
    EXPECT_TRUE(applyLayoutCommand(kind, bytes(command), command.size(), layout)) << command;
  }
  return layout;
}

TEST(PageLayout, BodyLinesAndTheirSoundReading) {
  struct Case {
    std::vector<std::string> commands;
    int body;
    int top;
    int header;
  };
  const Case cases[] = {
      {{}, 56, 3, 2},
      {{">PL 72\n"}, 62, 3, 2},
      {{">pl 72\n"}, 62, 3, 2},
      {{">ZM\n"}, 66, 0, 0},
      // Margins that leave no body: a page still holds one body line.
      {{">PL 5\n"}, 1, 3, 2},
      {{">PL 0\n"}, 1, 0, 0},
      {{">PL -5\n"}, 1, 0, 0},
      // A top margin beyond the page length is taken as the page length.
      {{">TM 30000\n"}, 1, 66, 2},
      // Negative counts are no lines, and do not lengthen the body.
      {{">TM -3\n"}, 59, 0, 2},
      {{">HM -32768\n", ">FM -1\n"}, 60, 3, 0},
      {{">PL 32767\n", ">ZM\n"}, 32767, 0, 0},
  };
  for (const Case& c : cases) {
    PageLayout layout = layoutAfter(c.commands);
    std::string name = c.commands.empty() ? "defaults" : c.commands[0];
    EXPECT_EQ(layout.bodyLines(), c.body) << name;
    EXPECT_EQ(layout.topLines(), c.top) << name;
    EXPECT_EQ(layout.headerCount(), c.header) << name;
  }
}

TEST(PageLayout, LeftMarginsOnOddAndEvenPagesAreBounded) {
  struct Case {
    std::vector<std::string> commands;
    int odd;
    int even;
  };
  const Case cases[] = {
      {{}, 5, 5},
      {{">OM 8\n"}, 8, 5},
      {{">EM 2\n"}, 5, 2},
      {{">OM 8\n", ">EM 2\n", ">SM 1\n"}, 8, 2},
      {{">OM 8\n", ">ZM\n", ">SM 4\n"}, 4, 4},
      {{">SM 30000\n"}, kMaxLeftMargin, kMaxLeftMargin},
      {{">SM -7\n", ">EM -32768\n"}, 0, 0},
  };
  for (const Case& c : cases) {
    PageLayout layout = layoutAfter(c.commands);
    std::string name = c.commands.empty() ? "defaults" : c.commands[0];
    EXPECT_EQ(layout.leftMargin(1), c.odd) << name;
    EXPECT_EQ(layout.leftMargin(2), c.even) << name;
    // Page 1235 is odd like page 1.
    EXPECT_EQ(layout.leftMargin(1235), c.odd) << name;
  }
}

TEST(PageTexts, SlotsTextsAndRulers) {
  struct Case {
    const char* line;
    int slot;
    const char* text;
  };
  const Case cases[] = {
      {">HE2 Chapter\n", 2, "Chapter\n"},
      {">HE  Two\n", 0, " Two\n"},
      {">HEText\n", 0, "Text\n"},
      {">HE\n", 0, "\n"},
      {">HE", 0, ""},
      {">HE8", 8, ""},
      {">FO0 Page %\n", 0, "Page %\n"},
  };
  std::string rulerLine = ">---R\n";
  Ruler ruler(bytes(rulerLine), rulerLine.size());
  for (const Case& c : cases) {
    // A fresh set of slots per case, so only the named slot may be set.
    PageTexts texts;
    std::string line = c.line;
    // Header slots only; footer slots go through the same function.
    ASSERT_TRUE(setPageText(bytes(line), line.size(), ruler, texts.headers)) << c.line;
    for (int slot = 0; slot < kPageTextSlots; ++slot) {
      const PageText& text = texts.headers[slot];
      EXPECT_EQ(text.isSet, slot == c.slot) << c.line << " slot " << slot;
      if (slot != c.slot) continue;
      EXPECT_EQ(std::string(text.text.begin(), text.text.end()), c.text) << c.line;
      EXPECT_EQ(std::string(text.ruler.bytes().begin(), text.ruler.bytes().end()), rulerLine);
    }
  }
}

TEST(PageTexts, SlotNineChangesNothing) {
  PageTexts texts;
  std::string line = ">FO9 Nine\n";
  // Slot 9 returns false and sets no slot.
  EXPECT_FALSE(setPageText(bytes(line), line.size(), Ruler(), texts.footers));
  for (const PageText& text : texts.footers) EXPECT_FALSE(text.isSet);
}

TEST(Ruler, DefaultStopsEveryEightColumns) {
  Ruler ruler;
  ASSERT_EQ(ruler.length(), 80u);
  for (size_t column = 0; column < 80; ++column) {
    // The default stops fall where column % 8 == 7, that is at 7, 15, ... 79.
    EXPECT_EQ(Ruler::isStop(ruler.at(column)), column % 8 == 7) << column;
  }
  EXPECT_EQ(ruler.at(80), 0);
}

}  // namespace
