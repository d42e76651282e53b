// CMOS's options and help screen.
#include "cmos_command_line.h"

#include <cstring>
#include <iterator>

#include "cmos_texts.h"

// These defaults match resetReportSwitches, every report but the dump; kFlags and kHelpEntries
// point at these same variables, so the option letters change them and the help screen shows their
// current state.
int16_t showDateTime = 1;
int16_t showStatus = 1;
int16_t showEquipment = 1;
int16_t showDump = 0;

namespace {

// Each letter is tied to the switch that handleOptionLetters changes for it under kSyntax.
const FlagOption kFlags[] = {
    {'d', &showDateTime},
    {'s', &showStatus},
    {'e', &showEquipment},
    {'x', &showDump},
};

const HelpEntry kHelpEntries[] = {
    {kHelpDateTime, &showDateTime},
    {kHelpStatus, &showStatus},
    {kHelpEquipment, &showEquipment},
    {kHelpDump, &showDump},
    {kHelpAll},
};

const OptionSyntax kSyntax = {
    .usage = kUsage,
    .flags = kFlags,
    .flagCount = std::size(kFlags),
    .bangRule = true,
};

const HelpScreen kHelpScreen = {
    .bannerFormat = kBanner,
    .major = kVersionMajor,
    .minor = kVersionMinor,
    .usage = kUsage,
    .entries = kHelpEntries,
    .entryCount = std::size(kHelpEntries),
};

// Either word counts, compared by isWordInAnyCase.
bool isAllRequest(const char* text) {
  return isWordInAnyCase(text, "a") || isWordInAnyCase(text, "all");
}

}  // namespace

void resetReportSwitches() {
  showDateTime = 1;
  showStatus = 1;
  showEquipment = 1;
  showDump = 0;
}

bool anyReportSwitchedOn() { return showDateTime || showStatus || showEquipment || showDump; }

void printCmosHelp(char switchChar) { printHelpScreen(kHelpScreen, switchChar); }

void CmosCommandLine::showHelp(const char* optionText) { printCmosHelp(switchBefore(optionText)); }

void CmosCommandLine::showVersion() { printVersion(kBanner, kVersionMajor, kVersionMinor); }

int CmosCommandLine::handleOption(const char* optionText) { return handleOptionLetters(optionText, kSyntax); }

// "a" or "all" counts only as the whole rest of the argument: "-ad" is not
// "all" and reports the a.
const char* CmosCommandLine::handleGroup(const char* group) {
  // Any other group returns nullptr and is not consumed; "a" or "all" turns on all four switches,
  // the dump included, and returns the group's terminating NUL, so the whole rest of the argument
  // is used up.
  if (!isAllRequest(group)) return nullptr;
  showDateTime = showStatus = showEquipment = showDump = 1;
  return group + strlen(group);
}
