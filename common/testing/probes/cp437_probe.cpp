// Writes code page 437 text to standard output through the host layer's code
// page service: box drawing, an escape sequence, a control glyph, then the
// same through printf.
#include <cstdio>

#include "code_page_437.h"

int main() {
  const char text[] = "\xDA\xC4\xBF\x1b[1m\x01";
  writeCp437(stdout, text, sizeof text - 1);
  printCp437(stdout, "%c%s\n", 0xB3, "x");
  return 0;
}
