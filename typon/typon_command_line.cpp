/*
 * Builds TYPON's option parsing on the shared CommandLine. The flags a, t and f are set directly
 * in TyponSettings through the syntax table. A group that starts with 'v' is parsed here into the
 * three view switches. A 'v' met among other letters is rejected.
 */
#include "typon_command_line.h"

#include <cstdio>
#include <cstdlib>

#include "exit_status.h"

#include "typon_texts.h"

TyponSettings typonSettings;

TyponCommandLine::TyponCommandLine(int argc, char** argv, TyponSettings& settings)
    : CommandLine(argc, argv),
      settings_(settings),
      flags_{{'a', &settings.ansiOutput}, {'t', &settings.showTitles}, {'f', &settings.formFeeds}} {
  syntax_.usage = typon::kUsage;
  // The syntax gets the array and a separate count, so flagCount must stay equal to the size of
  // flags_.
  syntax_.flags = flags_;
  syntax_.flagCount = 3;
  syntax_.bangRule = true;
}

void TyponCommandLine::showHelp(const char* optionText) {
  // This is the character just before the option text. For main's "/?" + 1 it is '/', and every
  // option line is printed with it.
  const char switchCharacter = switchBefore(optionText);
  showVersion();
  puts("");
  puts(typon::kUsage);
  puts("");
  puts(typon::kOptionsTitle);
  for (const char* line : typon::kOptionLines) printf(line, switchCharacter);
  puts("");
  puts(typon::kDescription);
  puts(typon::kSupplier);
}

void TyponCommandLine::showVersion() { printVersion(typon::kBanner, typon::kMajor, typon::kMinor); }

int TyponCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, syntax_);
}

const char* TyponCommandLine::handleGroup(const char* group) {
  if (foldCase(group[0]) != 'v') return nullptr;
  const char* at = group + 1;
  // A bare 'v', or a 'v' followed directly by the next switch, names no view switch and ends the
  // run with status 1.
  if (*at == '\0' || *at == switchChar) {
    reportOptionError(typon::kViewSwitchMissing, group[0], typon::kUsage);
    endRun(1);
  }
  for (; *at != '\0' && *at != switchChar; ++at) {
    int16_t* view = nullptr;
    switch (foldCase(*at)) {
      case 's': view = &settings_.showSpaces; break;
      case 't': view = &settings_.showTabs; break;
      case 'v': view = &settings_.showCodes; break;
      default: optionError(syntax_, typon::kUnknownViewSwitch, *at);
    }
    // A '+' or '-' after a letter sets or clears that switch and is consumed with it. A bare
    // letter toggles the switch, so "-vs -vS" leaves showSpaces off.
    if (at[1] == '+' || at[1] == '-') {
      *view = at[1] == '+';
      ++at;
    } else {
      *view = *view ? 0 : 1;
    }
  }
  // Stops at the NUL or at the switch character that starts the next group.
  return at;
}

const char* TyponCommandLine::handleLetter(const char* at) {
  if (foldCase(*at) == 'v') optionError(syntax_, typon::kMustBeOnItsOwn, *at);
  return nullptr;
}
