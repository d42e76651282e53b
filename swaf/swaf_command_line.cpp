/*
 * Ties SWAF's words and help screen to the shared command-line parser: help is printed with the
 * switch character the user typed, and the words GET, PUT and OVER are taken here, while other
 * options go through the shared syntax.
 */
#include "swaf_command_line.h"

#include <cstdio>
#include <cstring>

#include "swaf_console.h"
#include "swaf_texts.h"

namespace {

const HelpEntry kHelpEntries[] = {
    {swaf_text::kGetEntry},
    {swaf_text::kPutEntry},
    {swaf_text::kOverEntry},
};

const HelpScreen kHelpScreen = {
    swaf_text::kBanner, swaf_text::kMajor, swaf_text::kMinor, swaf_text::kUsage, nullptr, 0,
    kHelpEntries, sizeof kHelpEntries / sizeof kHelpEntries[0],
};

const OptionSyntax kSyntax = {.usage = swaf_text::kUsage, .bangRule = true};

}  // namespace

void printSwafHelp(char switchChar) {
  printHelpScreen(kHelpScreen, switchChar);
  puts("");
  puts(swaf_text::kLongText);
}

// The help entries show the switch character that came before this option, so "-help" lists
// "-GET".
void SwafCommandLine::showHelp(const char* optionText) { printSwafHelp(switchBefore(optionText)); }

void SwafCommandLine::showVersion() {
  printVersion(swaf_text::kBanner, swaf_text::kMajor, swaf_text::kMinor);
}

int SwafCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, kSyntax);
}

const char* SwafCommandLine::handleGroup(const char* group) {
  if (isWordInAnyCase(group, "get")) {
    // XOR toggles the bit: a word given twice cancels, so "/PUT /PUT" leaves no operation and main
    // reports it.
    operation ^= kGet;
  } else if (isWordInAnyCase(group, "put")) {
    operation ^= kPut;
  } else if (isWordInAnyCase(group, "over")) {
    overwriteAll = 1;
  } else {
    // Null leaves the group unrecognised; returning its end marks the whole argument as consumed.
    return nullptr;
  }
  return group + strlen(group);
}
