#include "terminal_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/program_runner.h"

namespace {

std::string times(int count, const std::string& text) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

struct RowCase {
  std::string line;
  int columns;
  int rows;
  int bytesInTwoRows;  // bytesFillingRows(line, columns, 2)
};

// Each case's rows and two-row part, worked out in a child process whose
// locale is `locale` (the width tables follow the environment).
std::string layoutsIn(const char* locale, const std::vector<RowCase>& cases) {
  return runInChild([&] {
           setenv("LC_ALL", locale, 1);
           for (const RowCase& c : cases) {
             printf("%d %zu\n", rowsOfLine(c.line, c.columns), bytesFillingRows(c.line, c.columns, 2));
           }
           return 0;
         })
      .out;
}

std::string expectedLayouts(const std::vector<RowCase>& cases) {
  std::string text;
  for (const RowCase& c : cases) text += std::to_string(c.rows) + " " + std::to_string(c.bytesInTwoRows) + "\n";
  return text;
}

TEST(TerminalRowsTest, RowsAsTheTerminalWrapsThem) {
  const std::vector<RowCase> cases = {
      {"", 80, 1, 0},
      {"x", 80, 1, 1},
      {times(80, "x"), 80, 1, 80},           // a full row: the line end adds none
      {times(81, "x"), 80, 2, 81},
      {times(214, "x"), 80, 3, 160},
      {times(214, "x"), 60, 4, 120},
      {times(5, "x"), 1, 5, 2},
      {times(10, "x"), 0, 1, 10},            // width unknown: one row
      {times(81, "\xC3\xA9"), 80, 2, 162},  // é: two bytes, one column
      {times(40, "\xE6\x97\xA5"), 80, 1, 120},        // 日: three bytes, two columns
      {times(79, "x") + "\xE6\x97\xA5", 80, 2, 82},  // no room in the last column: next row
      {times(41, "\xE6\x97\xA5"), 80, 2, 123},
      {"e\xCC\x81", 1, 1, 3},               // a combining mark takes no column
      {std::string(3, '\xFF'), 2, 2, 3},     // no character: one column a byte
  };
  EXPECT_EQ(layoutsIn("C.UTF-8", cases), expectedLayouts(cases));
}

TEST(TerminalRowsTest, EveryByteIsOneColumnInASingleByteLocale) {
  const std::vector<RowCase> cases = {
      {times(40, "\xE6\x97\xA5"), 80, 2, 120},
      {times(81, "\xC3\xA9"), 80, 3, 160},
  };
  EXPECT_EQ(layoutsIn("C", cases), expectedLayouts(cases));
}

TEST(TerminalRowsTest, APartAlwaysMovesOn) {
  // A wide character on a terminal of one column is still one part.
  EXPECT_EQ(bytesFillingRows("ab", 1, 0), 1u);
  EXPECT_EQ(bytesFillingRows("", 80, 2), 0u);
}

}  // namespace
