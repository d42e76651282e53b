/*
 * Tests renderLine through a helper that renders one line with a fresh Ruler and a LineBuffer
 * seeded with a chosen attribute. The helper returns the output bytes, one attribute byte per
 * output byte, and the final column. Case tables cover each class of control code under each view
 * switch, and bold, italic and underline toggles carried across lines. Further tables cover line
 * ends with the soft hyphen and the marks, tabs, a trailing prefix, and page numbers in page
 * texts.
 */
#include "typon_render.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The column counts only bytes appended as taking a column. A code that prints itself, such as
// 138, leaves it at 0.
struct Rendered {
  std::string bytes;
  std::string attributes;
  size_t column;
};

// By default no view switch is on, the line is ordinary text, the page is 1 and no attribute is
// carried in.
Rendered render(const std::string& line, const ViewSwitches& view = {}, bool pageText = false,
                uint32_t pageNumber = 1, uint8_t attribute = 0) {
  Ruler ruler;
  LineBuffer buffer(attribute);
  RenderContext context{ruler, view, pageText, pageNumber};
  renderLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), context, buffer);
  return {std::string(reinterpret_cast<const char*>(buffer.bytes()), buffer.length()),
          std::string(reinterpret_cast<const char*>(buffer.attributes()), buffer.length()),
          buffer.column()};
}

// A control code as a document holds it: the prefix byte 5, then the code. For example, code(226)
// is the bold toggle.
std::string code(uint8_t value) { return std::string("\x05") + char(value); }

constexpr ViewSwitches kNormal{};
constexpr ViewSwitches kSpaces{true, false, false};
constexpr ViewSwitches kTabs{false, true, false};
constexpr ViewSwitches kCodes{false, false, true};
constexpr ViewSwitches kSpacesAndCodes{true, false, true};

TEST(Render, ControlCodesUnderTheViewSwitches) {
  // R is the attribute of a shown code, drawn reversed. N is attribute 0 of a plainly printed
  // byte.
  const std::string R(1, char(kReverse));
  const std::string N(1, '\0');
  struct Case {
    uint8_t code;
    ViewSwitches view;
    std::string bytes;
    std::string attributes;
    size_t column;
  };
  // For example, 131 under show codes gives '0' + 131 - 128 = '3', reversed, at column 0. With
  // spaces and codes both on, 144 still shows the dot.
  const Case cases[] = {
      {0, kNormal, "", "", 0},           {65, kNormal, "", "", 0},
      {65, kSpaces, "", "", 0},          {65, kCodes, "A", R, 0},
      {128, kNormal, "", "", 0},         {131, kCodes, "3", R, 0},
      {137, kCodes, "9", R, 0},          {139, kCodes, "[", R, 0},
      {140, kCodes, "]", R, 0},          {142, kCodes, "-", R, 0},
      {144, kNormal, " ", N, 1},         {144, kSpaces, "\xfa", N, 1},
      {144, kCodes, " ", N, 1},          {144, kSpacesAndCodes, "\xfa", N, 1},
      {145, kNormal, " ", N, 1},         {145, kSpaces, "\x16", N, 1},
      {146, kNormal, "-", N, 1},         {146, kSpaces, "-", N, 1},
      {146, kCodes, "\xa9", N, 1},       {147, kNormal, "\xfc", N, 1},
      {147, kCodes, "\xfc", N, 1},       {224, kNormal, "", "", 0},
      {224, kCodes, "@", R, 0},          {225, kCodes, "a", R, 0},
      {226, kCodes, "b", R, 0},          {249, kCodes, "y", R, 0},
      {230, kNormal, "", "", 0},         {138, kNormal, "\x8a", N, 0},
      {141, kCodes, "\x8d", N, 0},       {143, kSpaces, "\x8f", N, 0},
      {148, kNormal, "\x94", N, 0},      {223, kNormal, "\xdf", N, 0},
      {250, kCodes, "\xfa", N, 0},       {255, kNormal, "\xff", N, 0},
  };
  for (const Case& c : cases) {
    Rendered r = render(code(c.code), c.view);
    EXPECT_EQ(r.bytes, c.bytes) << int(c.code);
    EXPECT_EQ(r.attributes, c.attributes) << int(c.code);
    EXPECT_EQ(r.column, c.column) << int(c.code);
  }
}

TEST(Render, AttributeToggles) {
  struct Case {
    std::string line;
    uint8_t start;
    std::string attributes;
    uint8_t end;
  };
  const std::string bold = code(226), italic = code(233), underline = code(245);
  // In the first case bold turns on before 'b' and off before 'c', giving attributes 0, kBold, 0
  // and an end state of 0.
  const Case cases[] = {
      {"a" + bold + "b" + bold + "c", 0, {0, kBold, 0}, 0},
      {"a" + italic + "b" + underline + "c", 0, {0, kItalic, kItalic | kUnderline}, kItalic | kUnderline},
      // A bold run carried in from the line before, switched off here.
      {"a" + bold + "b", kBold, {kBold, 0}, 0},
  };
  for (const Case& c : cases) {
    Ruler ruler;
    LineBuffer buffer(c.start);
    renderLine(reinterpret_cast<const uint8_t*>(c.line.data()), c.line.size(), RenderContext{ruler, kNormal},
               buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.attributes()), buffer.length()), c.attributes);
    EXPECT_EQ(buffer.attribute, c.end);
  }
  // With show codes the pairs show as a reverse 'b' and change nothing.
  Rendered shown = render(bold + "word" + bold, kCodes);
  EXPECT_EQ(shown.bytes, "bwordb");
  EXPECT_EQ(shown.attributes, std::string(1, char(kReverse)) + std::string(4, '\0') + char(kReverse));
}

TEST(Render, LineEndsSoftHyphensAndMarks) {
  struct Case {
    std::string line;
    ViewSwitches view;
    std::string bytes;
  };
  // With the default ruler a tab from column 1 fills up to column 7. Under show tabs the mark
  // takes the first of those columns. Byte 0x8a ends a line like '\n' but gets no line-end mark.
  const Case cases[] = {
      {"ab\n", kNormal, "ab"},
      {"ab" + code(142) + "\n", kNormal, "ab-"},
      {"ab" + code(142) + "\x8a", kNormal, "ab-"},
      {"ab" + code(142) + "cd\n", kNormal, "abcd"},
      // Only an ordinary character cancels the soft hyphen.
      {"ab" + code(142) + code(144) + "\n", kNormal, "ab -"},
      {"ab" + code(142) + "\n", kCodes, "ab-"},
      {"ab\n", kTabs, "ab\x11\xd9"},
      {"ab\x8a", kTabs, "ab"},
      {"a\tb\n", kTabs, "a\x10     b\x11\xd9"},
      {"a\tb\n", kNormal, "a      b"},
      // A prefix at the very end has no code; a prefix before the line end
      // takes the line end as its code.
      {"ab\x05", kNormal, "ab"},
      {"ab\x05\n", kCodes, "ab\n"},
      {"50%\n", kNormal, "50%"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.line, c.view).bytes, c.bytes) << c.line;
}

TEST(Render, PageNumbersInPageTexts) {
  struct Case {
    uint32_t page;
    std::string shown;
  };
  // At most three digits are written, with the hundreds taken modulo 10: 1234 gives "234" and
  // 40000 gives "000".
  const Case cases[] = {{1, "1"}, {7, "7"}, {12, "12"}, {100, "100"}, {999, "999"}, {1234, "234"}, {40000, "000"}};
  for (const Case& c : cases) {
    EXPECT_EQ(render("- % -\n", kNormal, true, c.page).bytes, "- " + c.shown + " -") << c.page;
  }
}

}  // namespace
