/*
 * Reads VULT's options into vultSettings: single-letter toggles through the shared option syntax,
 * and whole-word date kinds. The 'a' and 'o' groups each take a list up to the end of the argument
 * or the next switch character. The help screen is described by tables whose toggle entries point
 * at the same settings, so it shows the values set by options read before the help request. Sort
 * keys given on the command line replace the default list rather than extending it.
 */
#include "vult_options.h"

#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "prompts.h"
#include "vult_settings.h"
#include "vult_texts.h"

namespace {

FlagOption kFlags[] = {
    {'s', &vultSettings.subdirectories}, {'n', &vultSettings.noSort},
    {'b', &vultSettings.brief},          {'p', &vultSettings.pause},
    {'f', &vultSettings.fullName},       {'l', &vultSettings.lowerCase},
};

const OptionSyntax kSyntax = {
    .usage = vult_text::kUsage,
    .flags = kFlags,
    .flagCount = sizeof kFlags / sizeof kFlags[0],
    .bangRule = true,
};

// The first six entries carry a toggle so that the screen can mark its state; the last five print
// as plain text.
const HelpEntry kHelpEntries[] = {
    {vult_text::kHelpSubdirectories, &vultSettings.subdirectories},
    {vult_text::kHelpNoSort, &vultSettings.noSort},
    {vult_text::kHelpBrief, &vultSettings.brief},
    {vult_text::kHelpPause, &vultSettings.pause},
    {vult_text::kHelpFullName, &vultSettings.fullName},
    {vult_text::kHelpLowerCase, &vultSettings.lowerCase},
    {vult_text::kHelpSort},
    {vult_text::kHelpAttributes},
    {vult_text::kHelpCreate},
    {vult_text::kHelpAccess},
    {vult_text::kHelpWrite},
};

const char* const kHelpExtraLines[] = {vult_text::kWildcardLine};

const HelpScreen kHelpScreen = {
    .bannerFormat = vult_text::kBanner,
    .major = vult_text::kMajorVersion,
    .minor = vult_text::kMinorVersion,
    .usage = vult_text::kUsage,
    .extraLines = kHelpExtraLines,
    .extraLineCount = 1,
    .entries = kHelpEntries,
    .entryCount = sizeof kHelpEntries / sizeof kHelpEntries[0],
};

struct DateWord {
  const char* word;
  DateKind kind;
};
constexpr DateWord kDateWords[] = {
    {"write", DateKind::write}, {"create", DateKind::create}, {"access", DateKind::access}};

constexpr char kSortKeyLetters[] = "unedsyg";

// The upper-case key letter of `c`, or 0 when it is no sort key.
char sortKeyLetter(char c) {
  const char folded = foldCase(c);
  // The NUL test is needed because strchr finds the terminator when searching for '\0'. Folding
  // lower-cases, so 'D' and 'd' both give 'D', while 'q' gives 0.
  return (folded != '\0' && strchr(kSortKeyLetters, folded) != nullptr) ? char(folded - 'a' + 'A') : 0;
}

}  // namespace

void VultCommandLine::showHelp(const char* optionText) {
  printHelpScreen(kHelpScreen, switchBefore(optionText));
}

void VultCommandLine::showVersion() {
  printVersion(vult_text::kBanner, vult_text::kMajorVersion, vult_text::kMinorVersion);
}

int VultCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, kSyntax);
}

const char* VultCommandLine::handleGroup(const char* group) {
  // The word options take the whole rest of the argument: /write/s is no word.
  for (const DateWord& word : kDateWords) {
    if (isWordInAnyCase(group, word.word)) {
      vultSettings.dateKind = word.kind;
      // Returning the end of the argument consumes it whole; "/write/s" matches no word and
      // reaches the letter checks below.
      return group + strlen(group);
    }
  }
  const char separator = switchBefore(group);
  const char letter = foldCase(group[0]);
  if (letter == 'a') {
    char bad = 0;
    const char* after = readAttributeList(group + 1, separator, vultSettings.attributes, &bad);
    // On a bad letter the list reader returns nullptr and sets `bad`, which is NUL when a sign
    // ends the argument, as in "/a+".
    if (after == nullptr) optionError(kSyntax, vult_text::kBadAttribute, bad);
    return after;
  }
  if (letter == 'o') {
    if (group[1] == '\0') return readSortListFromNextArgument(separator);
    return readSortList(group + 1, separator);
  }
  return nullptr;
}

const char* VultCommandLine::handleLetter(const char* at) {
  const char letter = foldCase(*at);
  if (letter == 'a' || letter == 'o') optionError(kSyntax, vult_text::kMustBeAlone, *at);
  return nullptr;
}

const char* VultCommandLine::readSortListFromNextArgument(char separator) {
  if (index + 1 >= argc) {
    const char option[] = {separator, 'o', '\0'};
    printDiagnostic(vult_text::kNeedsSortList, option);
    printUsage(vult_text::kUsage, stderr);
    noteFailure();
    // The empty text lets reading go on after the diagnostic: the failure is noted for the exit
    // status, and the listing still runs with the keys already in force.
    return "";
  }
  // The next argument is the list; a switch character in it starts further
  // option groups, read as part of this option.
  ++index;
  return readSortList(argv[index], separator);
}

const char* VultCommandLine::readSortList(const char* list, char separator) {
  const char* at = list;
  while (listGoesOn(at, separator, kSortKeyLetters)) {
    SortKey key;
    if (*at == '+' || *at == '-') {
      // The sign is optional; without one the key stays ascending, as "/on" giving "+N" shows.
      key.descending = (*at == '-');
      ++at;
    }
    key.letter = sortKeyLetter(*at);
    if (key.letter == 0) optionError(kSyntax, vult_text::kBadSortKey, *at);
    ++at;
    // A key beyond the sixth is checked, not stored.
    if (sortKeysGiven < kMaxSortKeys) {
      // sortKeysGiven starts at 0, so the first given key overwrites the default list instead of
      // following it. sortKeyCount shrinks along with it, so "/on" leaves just "+N", not "+G+N".
      vultSettings.sortKeys[sortKeysGiven] = key;
      ++sortKeysGiven;
      vultSettings.sortKeyCount = sortKeysGiven;
    }
  }
  return at;
}
