#include "utf8_text.h"

#include <algorithm>

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the character that `lead` begins; 0 for a byte that begins
// none (a continuation byte, 0xC0, 0xC1 and 0xF5-0xFF).
size_t characterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

size_t wholeUtf8Length(const char* bytes, size_t size) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
  // A character is at most four bytes: its lead stands among the last four.
  const size_t earliest = size - std::min<size_t>(size, 4);
  for (size_t at = size; at > earliest; --at) {
    const unsigned char byte = text[at - 1];
    if (isContinuation(byte)) continue;
    const size_t needed = characterLength(byte);
    return needed > size - (at - 1) ? at - 1 : size;
  }
  return size;
}
