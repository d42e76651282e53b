/*
 * Holds this run's two settings, the s flag and the attribute mask, and ties them to the shared
 * command-line handling. Option letters are checked against kSyntax, a group that begins with 'a'
 * fills searchAttributes, and help and version print from kBanner and its version numbers.
 * resetGlimmeraSettings puts both settings back to their starting values.
 */
#include "glimmera_command_line.h"

#include <iterator>

#include "glimmera_texts.h"
#include "platform/platform.h"

int16_t searchSubdirectories = 0;
AttributeMask searchAttributes{kAttrReadOnly | kAttrArchive, 0, 0};

namespace {

using namespace glimmera_text;

// ---------------------------------------------------------------- options

const FlagOption kFlags[] = {{'s', &searchSubdirectories}};
// flagCount must stay equal to the length of kFlags, which holds one entry.
const OptionSyntax kSyntax{.usage = kUsage, .flags = kFlags, .flagCount = 1};

const HelpEntry kHelpEntries[] = {
    {kSearchSubdirectoriesHelp, &searchSubdirectories},
    {kAttributesHelp},
};
// std::size keeps both counts in step with their arrays.
const HelpScreen kHelpScreen{kBanner,         kVersionMajor, kVersionMinor,
                             kUsage,          kHelpLines,    std::size(kHelpLines),
                             kHelpEntries,    std::size(kHelpEntries)};

}  // namespace

void resetGlimmeraSettings() {
  searchSubdirectories = 0;
  // Read-only and archive files; directories, hidden and system files only
  // when asked for.
  searchAttributes = AttributeMask{kAttrReadOnly | kAttrArchive, 0, 0};
}

void GlimmeraCommandLine::showHelp(const char* optionText) {
  printHelpScreen(kHelpScreen, switchBefore(optionText));
}

void GlimmeraCommandLine::showVersion() { printVersion(kBanner, kVersionMajor, kVersionMinor); }

int GlimmeraCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, kSyntax);
}

const char* GlimmeraCommandLine::handleGroup(const char* group) {
  // foldCase lets 'A' start the list as well; any other group returns nullptr.
  if (foldCase(*group) != 'a') return nullptr;
  char bad = 0;
  const char* rest = readAttributeList(group + 1, switchChar, searchAttributes, &bad);
  // On nullptr, bad holds the character that was not recognised, for the error line.
  if (rest == nullptr) optionError(kSyntax, kUnrecognisedAttribute, bad, currentArgument());
  return rest;
}
