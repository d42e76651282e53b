/*
 * Maps KLIR's option letters onto the fields of the one settings object, klirSettings, and prints
 * its help and version screens. The flag table and the help entries point at the same fields, so
 * the help screen shows each setting as it stands after any options read so far. An "a" at the
 * start of a group reads an attribute list into the search mask.
 */
#include "klir_command_line.h"

#include <cstdio>

#include "klir_settings.h"
#include "klir_texts.h"

KlirSettings klirSettings;

namespace {

const FlagOption kFlags[] = {
    {'s', &klirSettings.subdirectories}, {'d', &klirSettings.removeDirectories},
    {'n', &klirSettings.noAction},       {'p', &klirSettings.promptEach},
    {'r', &klirSettings.overrideReadOnly}, {'v', &klirSettings.verbose},
    {'y', &klirSettings.assumeYes},      {'z', &klirSettings.zero},
};

const OptionSyntax kSyntax = [] {
  OptionSyntax syntax;
  syntax.usage = klir::kUsage;
  syntax.flags = kFlags;
  syntax.flagCount = sizeof kFlags / sizeof kFlags[0];
  syntax.bangRule = true;
  return syntax;
}();

// The attribute entry has no field: it is shown without a current state.
const HelpEntry kEntries[] = {
    {klir::kSubdirectoriesEntry, &klirSettings.subdirectories},
    {klir::kDirectoriesEntry, &klirSettings.removeDirectories},
    {klir::kNoActionEntry, &klirSettings.noAction},
    {klir::kPromptEntry, &klirSettings.promptEach},
    {klir::kReadOnlyEntry, &klirSettings.overrideReadOnly},
    {klir::kVerboseEntry, &klirSettings.verbose},
    {klir::kAssumeYesEntry, &klirSettings.assumeYes},
    {klir::kZeroEntry, &klirSettings.zero},
    {klir::kAttributeEntry},
};

const char* const kExtraLines[] = {klir::kWildcardsLine};

}  // namespace

KlirCommandLine::KlirCommandLine(int argc, char** argv) : CommandLine(argc, argv) {}

void KlirCommandLine::showHelp(const char* optionText) {
  HelpScreen screen{klir::kBanner, klir::kMajor, klir::kMinor, klir::kUsage};
  screen.extraLines = kExtraLines;
  screen.extraLineCount = 1;
  screen.entries = kEntries;
  screen.entryCount = sizeof kEntries / sizeof kEntries[0];
  printHelpScreen(screen, switchBefore(optionText));
}

void KlirCommandLine::showVersion() { printVersion(klir::kBanner, klir::kMajor, klir::kMinor); }

void KlirCommandLine::showHelpWithSlash() {
  static const char slashHelp[] = "/?";
  // Passing the text one past '/' lets switchBefore find '/' as the switch character.
  showHelp(slashHelp + 1);
}

int KlirCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, kSyntax);
}

// The attribute list is an option only at the start of a group.
const char* KlirCommandLine::handleGroup(const char* group) {
  // Null means this group is not the attribute list.
  if (foldCase(group[0]) != 'a') return nullptr;
  char bad = 0;
  const char* end = readAttributeList(group + 1, switchBefore(group), klirSettings.mask, &bad);
  // A rejected list leaves its offending letter in bad, which is NUL when the list ended early.
  if (end == nullptr) optionError(kSyntax, klir::kBadAttribute, bad);
  return end;
}
