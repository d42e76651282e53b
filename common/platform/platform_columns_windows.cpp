// The columns a character takes on the Windows console: text is UTF-8
// throughout, and the console shows East Asian wide characters in two
// columns and combining marks in none.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <cstdint>

#include "platform/platform_columns.h"

namespace {

// The length of the UTF-8 sequence at `text` and its code point; 0 when the
// bytes start no valid sequence.
size_t decodeUtf8(const unsigned char* text, size_t left, uint32_t& code) {
  const unsigned char lead = text[0];
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > left) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (text[i] & 0x3F);
  }
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool isWide(uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF && code != 0x303F) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F) ||
         (code >= 0x1F900 && code <= 0x1F9FF) || (code >= 0x20000 && code <= 0x3FFFD);
}

bool isCombining(uint32_t code) {
  WORD type = 0;
  if (code > 0xFFFF) return false;
  const wchar_t character = static_cast<wchar_t>(code);
  return GetStringTypeW(CT_CTYPE3, &character, 1, &type) && (type & C3_NONSPACING) != 0;
}

}  // namespace

ShownCharacter shownCharacterAt(const char* text, size_t left) {
  ShownCharacter shown;
  uint32_t code = 0;
  const size_t length = decodeUtf8(reinterpret_cast<const unsigned char*>(text), left, code);
  if (length == 0) return shown;
  shown.bytes = length;
  shown.columns = isWide(code) ? 2 : isCombining(code) ? 0 : 1;
  return shown;
}
