/*
 * Runs the date_probe program under chosen locale variables and checks the date, time and number
 * text it prints. Each locale is first looked up on the host and skipped when absent, so the
 * results depend on the locales installed.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "platform/platform.h"
#include "testing/program_runner.h"

namespace {

bool localeInstalled(const char* name) {
  // Only the LC_TIME category is asked for, the one these tests depend on; the locale is freed at
  // once.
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
  // Cases already run keep their results; the skip only marks a run where some locale was missing.
  if (tested < 5) GTEST_SKIP() << "locales missing: run scripts/install-deps";
}

TEST(CountryInfo, TakesLcTimeAloneFromTheEnvironment) {
  if (!localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 missing";
  RunOptions options;
  // LC_ALL would override every LC_ variable set below.
  options.unsetEnvironment = {"LC_ALL"};
  // LC_NUMERIC is German too, yet the expected "1.5" keeps its '.', so only LC_TIME may come from
  // the environment.
  options.environment = {{"LANG", "C"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}};
  ProgramResult result = runProgram("date_probe", kJune21, options);
  EXPECT_EQ(result.out, "21.06.93 22:30:00\n1.5\n");
}

}  // namespace
