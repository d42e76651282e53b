// libFuzzer target over CMOS's decoding and reports (built and run by
// scripts/fuzz): the first 64 bytes are the chip's image, a 65th, when
// present, chooses the country's date order, separators and clock. Every
// report is made from the image; the reports' fixed shapes are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cmos_reports.h"

namespace {

CountryInfo fuzzedCountry(uint8_t choice) {
  static const char kSeparators[] = "/-.: ";
  CountryInfo country;
  country.dateOrder = choice % 3;
  country.dateSeparator = kSeparators[(choice >> 2) % 5];
  country.timeSeparator = kSeparators[(choice >> 5) % 5];
  country.twelveHourClock = (choice & 0x80) != 0;
  return country;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kCmosImageSize) return 0;
  CmosImage image;
  memcpy(image.bytes.data(), data, kCmosImageSize);
  const CountryInfo country = fuzzedCountry(size > kCmosImageSize ? data[kCmosImageSize] : 0);

  const std::string dateTime = dateTimeReport(image, country);
  const std::string diagnostics = diagnosticsReport(image);
  const std::string equipment = equipmentReport(image);
  const std::string dump = hexDumpReport(image);
  // Heading, 4 lines of 16 "xx " and a line end.
  if (dump.size() != strlen("Hex Dump of CMOS RAM:\n") + 4 * (16 * 3 + 1)) abort();
  for (const std::string* report : {&dateTime, &diagnostics, &equipment}) {
    if (report->size() < 2 || report->compare(report->size() - 2, 2, "\n\n") != 0) abort();
  }
  return 0;
}
