// How a terminal lays a line of text out in rows: a line wider than the
// terminal goes on in the next row, so a pager that is to show every row
// counts rows, not lines.
#pragma once

#include <cstddef>
#include <string_view>

// The rows that `line` (without its line end) takes on a terminal `columns`
// wide: a line of N single-width characters takes N / columns rounded up,
// an empty line one row. A wide character that does not fit at the end of a
// row goes to the next, as terminals draw it. With `columns` 0 (width
// unknown) every line is one row.
int rowsOfLine(std::string_view line, int columns);

// How many bytes of `line` fill at most `rows` rows `columns` wide: the part
// to show when the whole does not fit. At least one character when `line`
// is not empty, so that a caller showing part after part always moves on.
size_t bytesFillingRows(std::string_view line, int columns, int rows);
