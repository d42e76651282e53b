/*
 * Runs countryInfoFromFormats over a table of date and time format pairs and checks each field of
 * the result against the expected CountryInfo. The rows cover plain locale formats, flags and E/O
 * modifiers before the letter, the %D, %F, %R, %r and %T shorthands, multi-byte marks that leave
 * the default separator, empty formats, and too few date fields.
 */
#include "country_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
  const char* dateFormat;
  const char* timeFormat;
  CountryInfo expected;
};

TEST(CountryInfoFromFormats, ReadsOrderSeparatorsAndClock) {
  // In the last row, "%d" gives one date field, so the order stays 0. In "%%I", the second '%' is
  // read as a conversion of no kind, so 'I' is plain text and the clock stays 24-hour.
  const FormatCase cases[] = {
      {"%m/%d/%y", "%H:%M:%S", {0, '/', ':', false}},   // C
      {"%m/%d/%Y", "%r", {0, '/', ':', true}},          // en_US
      {"%d/%m/%y", "%T", {1, '/', ':', false}},         // en_GB
      {"%d.%m.%Y", "%T", {1, '.', ':', false}},         // de_DE
      {"%Y-%m-%d", "%H.%M.%S", {2, '-', '.', false}},
      {"%-d.%-m.%Y", "%k:%M:%S", {1, '.', ':', false}},  // flags before the letter
      {"%Od/%Om/%EY", "%OI:%OM:%OS %p", {1, '/', ':', true}},
      {"%e %b %Y", "%l:%M:%S %P", {1, ' ', ':', true}},
      {"%D", "%R", {0, '/', ':', false}},
      {"%F", "%I.%M %p", {2, '-', '.', true}},
      {"%y/%m/%d", "%p %I:%M:%S", {2, '/', ':', true}},
      // A multi-byte mark is no separator: the default stays.
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H\xe6\x99\x82%M\xe5\x88\x86", {2, '/', ':', false}},
      {"", "", {0, '/', ':', false}},
      {"%d", "%%I", {0, '/', ':', false}},  // too few fields; a literal %I
  };
  for (const auto& c : cases) {
    CountryInfo info = countryInfoFromFormats(c.dateFormat, c.timeFormat);
    // Naming both formats in the trace shows which row failed, since all rows share one test.
    SCOPED_TRACE(std::string(c.dateFormat) + " | " + c.timeFormat);
    EXPECT_EQ(info.dateOrder, c.expected.dateOrder);
    EXPECT_EQ(info.dateSeparator, c.expected.dateSeparator);
    EXPECT_EQ(info.timeSeparator, c.expected.timeSeparator);
    EXPECT_EQ(info.twelveHourClock, c.expected.twelveHourClock);
  }
}

}  // namespace
