// Reading the country information out of strftime formats.
#include "country_formats.h"

#include <cstring>

namespace {

enum class Field { kNone, kDay, kMonth, kYear, kHour, kHour12, kAmPm, kOther };

struct Conversion {
  Field field;
  const char* next;  // the text behind the conversion
};

// Reads the conversion that starts at `percent`, skipping the flags, width
// and E/O modifiers that glibc allows between '%' and the letter.
Conversion readConversion(const char* percent) {
  const char* p = percent + 1;
  while (*p && (std::strchr("_-0^#", *p) || (*p >= '0' && *p <= '9'))) ++p;
  if (*p == 'E' || *p == 'O') ++p;
  if (*p == '\0') return {Field::kNone, p};
  Field field = Field::kOther;
  switch (*p) {
    case 'd': case 'e': field = Field::kDay; break;
    case 'm': case 'b': case 'B': case 'h': field = Field::kMonth; break;
    case 'y': case 'Y': case 'C': case 'g': case 'G': field = Field::kYear; break;
    case 'H': case 'k': field = Field::kHour; break;
    case 'I': case 'l': field = Field::kHour12; break;
    case 'p': case 'P': field = Field::kAmPm; break;
    default: break;
  }
  return {field, p + 1};
}

// A separator is taken only when it is a plain printable character; a
// multi-byte character (such as the CJK date marks) cannot be one.
bool usableSeparator(char c) {
  return c >= 0x20 && c < 0x7F && c != '%';
}

void readDateFormat(const char* format, CountryInfo& info) {
  Field order[3];
  int fields = 0;
  char separator = 0;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p[1] == 'D') {  // %m/%d/%y
      info.dateOrder = 0;
      info.dateSeparator = '/';
      return;
    }
    if (p[1] == 'F') {  // %Y-%m-%d
      info.dateOrder = 2;
      info.dateSeparator = '-';
      return;
    }
    Conversion conversion = readConversion(p);
    p = conversion.next;
    if (conversion.field != Field::kDay && conversion.field != Field::kMonth &&
        conversion.field != Field::kYear) {
      continue;
    }
    if (fields == 0 && usableSeparator(*p)) separator = *p;
    if (fields < 3) order[fields++] = conversion.field;
  }
  if (fields == 3) {
    if (order[0] == Field::kYear) {
      info.dateOrder = 2;
    } else if (order[0] == Field::kDay) {
      info.dateOrder = 1;
    } else {
      info.dateOrder = 0;
    }
  }
  if (separator != 0) info.dateSeparator = separator;
}

void readTimeFormat(const char* format, CountryInfo& info) {
  bool separatorFound = false;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      ++p;
      continue;
    }
    char letter = p[1];
    if (letter == 'T' || letter == 'R' || letter == 'r') {  // %H:%M:%S, %H:%M, %I:%M:%S %p
      if (letter == 'r') info.twelveHourClock = true;
      if (!separatorFound) info.timeSeparator = ':';
      separatorFound = true;
      p += 2;
      continue;
    }
    Conversion conversion = readConversion(p);
    p = conversion.next;
    if (conversion.field == Field::kHour12 || conversion.field == Field::kAmPm) {
      info.twelveHourClock = true;
    }
    if ((conversion.field == Field::kHour || conversion.field == Field::kHour12) && !separatorFound &&
        usableSeparator(*p)) {
      info.timeSeparator = *p;
      separatorFound = true;
    }
  }
}

}  // namespace

CountryInfo countryInfoFromFormats(const char* dateFormat, const char* timeFormat) {
  CountryInfo info;
  if (dateFormat) readDateFormat(dateFormat, info);
  if (timeFormat) readTimeFormat(timeFormat, info);
  return info;
}

