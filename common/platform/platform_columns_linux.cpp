// Character widths by the C library's tables for the locale that the
// environment names (LC_ALL, LC_CTYPE, LANG).
#include <clocale>
#include <cwchar>
#include <locale.h>

#include "platform/platform_columns.h"

namespace {

// Built once, on first call: the locale the environment names for LC_CTYPE, or the C locale when
// that name is unknown; if both fail it stays null, and shownCharacterAt then answers one byte,
// one column.
locale_t userLocale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) {
      made = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    return made;
  }();
  return locale;
}

}  // namespace

ShownCharacter shownCharacterAt(const char* text, size_t left) {
  const locale_t locale = userLocale();
  if (locale == static_cast<locale_t>(nullptr)) return {};
  // uselocale changes only this thread's locale; the previous one is restored before returning.
  const locale_t previous = uselocale(locale);
  ShownCharacter shown;
  mbstate_t state{};
  wchar_t character;
  const size_t length = mbrtowc(&character, text, left, &state);
  // -1 (invalid), -2 (incomplete within left) and 0 (a null byte) keep the default one byte, one
  // column; wcwidth's -1 for an unprintable character also counts as one column.
  if (length != static_cast<size_t>(-1) && length != static_cast<size_t>(-2) && length != 0) {
    shown.bytes = length;
    const int width = wcwidth(character);
    shown.columns = width < 0 ? 1 : width;
  }
  uselocale(previous);
  return shown;
}
