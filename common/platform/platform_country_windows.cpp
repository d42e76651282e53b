// The host layer's country information on Windows: the user's locale, as
// the system's own date and time pictures ("dd.MM.yyyy", "h:mm:ss tt") tell.
#include <windows.h>

#include "platform/platform.h"

namespace {

bool isPictureLetter(wchar_t c) { return c == L'd' || c == L'M' || c == L'y'; }

// The order of day, month and year, and the character behind the first of
// them, from a short date picture.
void readDatePicture(const wchar_t* picture, CountryInfo& info) {
  wchar_t order[3] = {};
  int fields = 0;
  bool separatorTaken = false;
  for (const wchar_t* p = picture; *p != L'\0' && fields <= 3; ++p) {
    if (*p == L'\'') {  // quoted text is no field
      while (p[1] != L'\0' && p[1] != L'\'') ++p;
      if (p[1] != L'\0') ++p;
      continue;
    }
    if (!isPictureLetter(*p)) continue;
    if (fields < 3) order[fields] = *p;
    ++fields;
    while (p[1] == *p) ++p;
    if (fields == 1 && !separatorTaken && p[1] > L' ' && p[1] < 0x7F && !isPictureLetter(p[1])) {
      info.dateSeparator = static_cast<char>(p[1]);
      separatorTaken = true;
    }
  }
  if (order[0] == L'd') info.dateOrder = 1;
  if (order[0] == L'y') info.dateOrder = 2;
  if (order[0] == L'M') info.dateOrder = 0;
}

// The character behind the hour and the 12-hour clock ('h' rather than 'H')
// from a time picture.
void readTimePicture(const wchar_t* picture, CountryInfo& info) {
  for (const wchar_t* p = picture; *p != L'\0'; ++p) {
    if (*p != L'h' && *p != L'H') continue;
    info.twelveHourClock = *p == L'h';
    while (p[1] == *p) ++p;
    if (p[1] > L' ' && p[1] < 0x7F) info.timeSeparator = static_cast<char>(p[1]);
    return;
  }
}

}  // namespace

CountryInfo countryInfo() {
  CountryInfo info;
  wchar_t picture[LOCALE_NAME_MAX_LENGTH * 4];
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, picture, LOCALE_NAME_MAX_LENGTH * 4) > 0) {
    readDatePicture(picture, info);
  }
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, picture, LOCALE_NAME_MAX_LENGTH * 4) > 0) {
    readTimePicture(picture, info);
  }
  return info;
}
