#include "terminal_rows.h"

#include "platform/platform_columns.h"

namespace {

// Walks `line` as the terminal lays it out; stops before the character that
// would begin row `rowLimit` + 1. Gives the rows used and the bytes walked.
struct Layout {
  int rows = 1;
  size_t bytes = 0;
};

Layout layOut(std::string_view line, int columns, int rowLimit) {
  Layout layout;
  int column = 0;
  while (layout.bytes < line.size()) {
    const unsigned char first = static_cast<unsigned char>(line[layout.bytes]);
    // ASCII is one column a byte in every locale; only other bytes need the
    // locale's tables.
    ShownCharacter character;
    if (first >= 0x80) character = shownCharacterAt(line.data() + layout.bytes, line.size() - layout.bytes);
    if (column + character.columns > columns && column > 0) {
      if (layout.rows == rowLimit) break;
      ++layout.rows;
      column = 0;
    }
    column += character.columns;
    layout.bytes += character.bytes;
  }
  return layout;
}

}  // namespace

int rowsOfLine(std::string_view line, int columns) {
  if (columns <= 0) return 1;
  return layOut(line, columns, -1).rows;
}

size_t bytesFillingRows(std::string_view line, int columns, int rows) {
  if (columns <= 0 || line.empty()) return line.size();
  return layOut(line, columns, rows < 1 ? 1 : rows).bytes;
}
