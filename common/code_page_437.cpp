// Code page 437 text as UTF-8.
#include "code_page_437.h"

#include <array>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/terminal.h"

namespace {

// The glyphs of code page 437 as UTF-8, for every byte that a terminal would
// otherwise take as control or as part of a multibyte character.
constexpr const char* kCp437Glyphs[256] = {
    nullptr, "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", nullptr,
    nullptr, nullptr, nullptr, "\u2642", nullptr, nullptr, "\u266B", "\u263C",
    "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
    "\u2191", "\u2193", "\u2192", nullptr, "\u221F", "\u2194", "\u25B2", "\u25BC",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "\u2302",
    "\u00C7", "\u00FC", "\u00E9", "\u00E2", "\u00E4", "\u00E0", "\u00E5", "\u00E7",
    "\u00EA", "\u00EB", "\u00E8", "\u00EF", "\u00EE", "\u00EC", "\u00C4", "\u00C5",
    "\u00C9", "\u00E6", "\u00C6", "\u00F4", "\u00F6", "\u00F2", "\u00FB", "\u00F9",
    "\u00FF", "\u00D6", "\u00DC", "\u00A2", "\u00A3", "\u00A5", "\u20A7", "\u0192",
    "\u00E1", "\u00ED", "\u00F3", "\u00FA", "\u00F1", "\u00D1", "\u00AA", "\u00BA",
    "\u00BF", "\u2310", "\u00AC", "\u00BD", "\u00BC", "\u00A1", "\u00AB", "\u00BB",
    "\u2591", "\u2592", "\u2593", "\u2502", "\u2524", "\u2561", "\u2562", "\u2556",
    "\u2555", "\u2563", "\u2551", "\u2557", "\u255D", "\u255C", "\u255B", "\u2510",
    "\u2514", "\u2534", "\u252C", "\u251C", "\u2500", "\u253C", "\u255E", "\u255F",
    "\u255A", "\u2554", "\u2569", "\u2566", "\u2560", "\u2550", "\u256C", "\u2567",
    "\u2568", "\u2564", "\u2565", "\u2559", "\u2558", "\u2552", "\u2553", "\u256B",
    "\u256A", "\u2518", "\u250C", "\u2588", "\u2584", "\u258C", "\u2590", "\u2580",
    "\u03B1", "\u00DF", "\u0393", "\u03C0", "\u03A3", "\u03C3", "\u00B5", "\u03C4",
    "\u03A6", "\u0398", "\u03A9", "\u03B4", "\u221E", "\u03C6", "\u03B5", "\u2229",
    "\u2261", "\u00B1", "\u2265", "\u2264", "\u2320", "\u2321", "\u00F7", "\u2248",
    "\u00B0", "\u2219", "\u00B7", "\u221A", "\u207F", "\u00B2", "\u25A0", "\u00A0",
};

// The UTF-8 of every byte as code page 437 text, for a conversion without a
// call or branch per byte: the glyph's bytes (at most three) in the low
// bytes of a word as memory holds it on a little-endian machine, their
// count in the top byte. The four bytes are stored at once; the count says
// how many of them stay.
constexpr std::array<uint32_t, 256> kUtf8OfCp437 = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    const char* glyph = kCp437Glyphs[byte];
    if (glyph == nullptr) {
      table[byte] = byte | 1u << 24;
      continue;
    }
    uint32_t length = 0;
    for (; glyph[length] != 0; ++length) {
      table[byte] |= uint32_t(static_cast<unsigned char>(glyph[length])) << (8 * length);
    }
    table[byte] |= length << 24;
  }
  return table;
}();
static_assert(kMaxUtf8PerCp437Byte == 3, "a glyph and its count fill one word");

// Stores the glyph of `byte` at `out` (four bytes, of which those behind the
// glyph are overwritten next) and returns where the next glyph goes.
inline char* putGlyph(uint32_t byte, char* out) {
  uint32_t glyph = kUtf8OfCp437[byte];
  memcpy(out, &glyph, sizeof glyph);
  return out + (glyph >> 24);
}

}  // namespace

const char* cp437Glyph(unsigned char byte) { return kCp437Glyphs[byte]; }

// The input is read eight bytes at a time and taken apart in registers, so
// that each byte costs one table look-up and one store; the place of each
// glyph depends only on the counts before it.
size_t cp437ToUtf8(const char* bytes, size_t length, char* out) {
  char* const start = out;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= length; i += 8) {
      uint64_t word;
      memcpy(&word, bytes + i, sizeof word);
      for (int k = 0; k < 8; ++k) out = putGlyph(static_cast<uint32_t>(word >> (8 * k)) & 0xFF, out);
    }
  } else {
    // The words of the table hold the glyphs in little-endian order.
    for (; i < length; ++i) {
      const char* glyph = kCp437Glyphs[static_cast<unsigned char>(bytes[i])];
      size_t size = glyph != nullptr ? strlen(glyph) : 1;
      memcpy(out, glyph != nullptr ? glyph : bytes + i, size);
      out += size;
    }
  }
  for (; i < length; ++i) out = putGlyph(static_cast<unsigned char>(bytes[i]), out);
  return static_cast<size_t>(out - start);
}

size_t writeCp437(FILE* stream, const char* bytes, size_t length) {
  if (!cp437NeedsTranslation(stream)) return fwrite(bytes, 1, length, stream);
  bool written = writeCp437AsUtf8(bytes, length, [stream](const char* text, size_t size) {
    return writeTranslatedCp437(stream, text, size);
  });
  return written ? length : 0;
}

int printCp437(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char small[512];
  va_list copy;
  va_copy(copy, arguments);
  int length = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(arguments);
    return length;
  }
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(arguments);
    writeCp437(stream, small, static_cast<size_t>(length));
    return length;
  }
  std::string large(static_cast<size_t>(length) + 1, '\0');
  vsnprintf(large.data(), large.size(), format, arguments);
  va_end(arguments);
  writeCp437(stream, large.data(), static_cast<size_t>(length));
  return length;
}
