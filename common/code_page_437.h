// Code page 437 text and its UTF-8: the glyph of every byte, conversion of
// whole texts, and writing such text to a stream in the form the host's
// locale asks for (cp437NeedsTranslation in platform/terminal.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "printf_format.h"

// The UTF-8 text of one code page 437 byte's glyph (for the bytes that the
// terminal must not take as control: 0x01-0x1F but BEL, BS, TAB, LF, FF, CR,
// ESC, and 0x7F-0xFF); null for a byte that passes unchanged.
const char* cp437Glyph(unsigned char byte);

// The most bytes of UTF-8 that one code page 437 byte becomes.
constexpr size_t kMaxUtf8PerCp437Byte = 3;

// Writes the UTF-8 of code page 437 text to `out`, which must hold
// length * kMaxUtf8PerCp437Byte + 1 bytes; bytes that pass unchanged (see
// cp437Glyph) are copied as they are. Returns the number of bytes written.
// One table look-up a byte, for converting files of any size.
size_t cp437ToUtf8(const char* bytes, size_t length, char* out);

// Passes code page 437 text to `write(text, size)` as UTF-8, a piece at a
// time; stops with false as soon as `write` returns false.
template <typename Write>
bool writeCp437AsUtf8(const char* bytes, size_t length, Write write) {
  constexpr size_t kPiece = 4096;
  char text[kPiece * kMaxUtf8PerCp437Byte + 1];
  for (size_t done = 0; done < length; done += kPiece) {
    size_t piece = std::min(kPiece, length - done);
    if (!write(text, cp437ToUtf8(bytes + done, piece, text))) return false;
  }
  return true;
}

// Writes code page 437 text to `stream`: as the UTF-8 of the same glyphs
// where cp437NeedsTranslation says so (escape sequences pass unchanged),
// elsewhere byte for byte. Returns the number of source bytes written, as
// fwrite does.
size_t writeCp437(FILE* stream, const char* bytes, size_t length);

// printf into writeCp437.
int printCp437(FILE* stream, const char* format, ...) BRINDLE_PRINTF_FORMAT(2, 3);
