// The host layer's country information: date order, separators and clock
// from the locale's LC_TIME formats.
#include <langinfo.h>

#include <clocale>

#include "country_formats.h"
#include "platform/platform.h"

CountryInfo countryInfo() {
  // Only LC_TIME is taken from the environment; LC_NUMERIC stays "C" so that
  // no number the programs print or read changes its form.
  static const bool localeTaken = std::setlocale(LC_TIME, "") != nullptr;
  (void)localeTaken;
  return countryInfoFromFormats(nl_langinfo(D_FMT), nl_langinfo(T_FMT));
}
