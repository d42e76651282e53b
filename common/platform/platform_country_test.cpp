#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "platform/platform.h"
#include "testing/program_runner.h"

namespace {

struct FormatCase {
  const char* dateFormat;
  const char* timeFormat;
  CountryInfo expected;
};

TEST(CountryInfoFromFormats, ReadsOrderSeparatorsAndClock) {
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
    SCOPED_TRACE(std::string(c.dateFormat) + " | " + c.timeFormat);
    EXPECT_EQ(info.dateOrder, c.expected.dateOrder);
    EXPECT_EQ(info.dateSeparator, c.expected.dateSeparator);
    EXPECT_EQ(info.timeSeparator, c.expected.timeSeparator);
    EXPECT_EQ(info.twelveHourClock, c.expected.twelveHourClock);
  }
}

bool localeInstalled(const char* name) {
  locale_t locale = newlocale(LC_TIME_MASK, name, nullptr);
  if (!locale) return false;
  freelocale(locale);
  return true;
}

// 21 June 1993, 22:30:00, packed.
const std::vector<std::string> kJune21 = {"6869", "46016"};

struct LocaleCase {
  const char* locale;
  const char* text;
};

// The date text under a locale of the environment, as a program prints it;
// numbers keep their '.' whatever LC_ALL says.
TEST(CountryInfo, FollowsTheEnvironmentsLocale) {
  const LocaleCase cases[] = {
      {"C", "06/21/93 22:30:00"},
      {"POSIX", "06/21/93 22:30:00"},
      {"de_DE.UTF-8", "21.06.93 22:30:00"},  // day first, 24-hour clock
      {"en_GB.UTF-8", "21/06/93 22:30:00"},
      {"en_US.UTF-8", "06/21/93 10:30:00 pm"},  // 12-hour clock
  };
  int tested = 0;
  for (const auto& c : cases) {
    if (!localeInstalled(c.locale)) continue;
    RunOptions options;
    options.environment = {{"LC_ALL", c.locale}};
    ProgramResult result = runProgram("date_probe", kJune21, options);
    EXPECT_EQ(result.out, std::string(c.text) + "\n1.5\n") << c.locale;
    ++tested;
  }
  if (tested < 5) GTEST_SKIP() << "locales missing: run scripts/install-deps";
}

TEST(CountryInfo, TakesLcTimeAloneFromTheEnvironment) {
  if (!localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 missing";
  RunOptions options;
  options.unsetEnvironment = {"LC_ALL"};
  options.environment = {{"LANG", "C"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}};
  ProgramResult result = runProgram("date_probe", kJune21, options);
  EXPECT_EQ(result.out, "21.06.93 22:30:00\n1.5\n");
}

}  // namespace
