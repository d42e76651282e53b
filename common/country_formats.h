// The country information that date and time formats in the strftime
// language give, as a locale's LC_TIME holds them.
#pragma once

#include "platform/platform.h"  // CountryInfo

// The country information that a locale's date format (D_FMT) and time
// format (T_FMT) give: the order of day, month and year and the character
// behind the first of them; the character behind the hour; the 12-hour clock
// when the time format uses %I, %l, %r, %p or %P. What a format does not
// tell keeps the default.
CountryInfo countryInfoFromFormats(const char* dateFormat, const char* timeFormat);
