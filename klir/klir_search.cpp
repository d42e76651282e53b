#include "klir_search.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "klir_settings.h"
#include "exit_status.h"
#include "klir_texts.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "prompts.h"
#include "search_form.h"

namespace {

// "ndvrash": each attribute's letter, or '-' ('w' for a writable entry).
void printAttributes(uint16_t attributes) {
  putchar((attributes & kAttrN) ? 'n' : '-');
  putchar((attributes & kAttrDirectory) ? 'd' : '-');
  putchar((attributes & kAttrVolume) ? 'v' : '-');
  putchar((attributes & kAttrReadOnly) ? 'r' : 'w');
  putchar((attributes & kAttrArchive) ? 'a' : '-');
  putchar((attributes & kAttrSystem) ? 's' : '-');
  putchar((attributes & kAttrHidden) ? 'h' : '-');
}

void printListingLine(const FindEntry& entry, const std::string& shownPath, int width) {
  char date[kListingDateSize];
  const char* dateText = formatDateTime(entry.writeDate, entry.writeTime, date, sizeof date) ? date : kBadDateTime;
  printAttributes(entry.attributes);
  printf(" %8" PRIu64 " ", entry.size);
  fputs(dateText, stdout);
  printf(" %-*s", width, shownPath.c_str());
}

}  // namespace

bool askYesNo(const char* question, const char* subject) {
  takeKeyboard();  // a key typed as soon as the question shows answers it
  fputs(question, stdout);
  fflush(stdout);
  if (promptChoice("ny", (std::string(subject) + question).c_str()) == 1) {
    puts(klir::kYes);
    return true;
  }
  puts(klir::kNo);
  return false;
}

int16_t KlirSearch::processEntry(const char*, const char*, const char* fullPath,
                                 int width, const FindEntry& entry) {
  const KlirSettings& settings = klirSettings;
  // A directory is deleted only with d, and "." and ".." never are: a
  // directory that stays is neither listed, asked about nor counted. One
  // passed over for want of d is remembered, so that an operand that named
  // only such directories is not taken for done.
  const bool directory = (entry.attributes & kAttrDirectory) != 0;
  if (directory && isDotOrDotDot(entry.name)) return 0;
  if (directory && !settings.removeDirectories) {
    directoriesPassed.emplace_back(fullPath);
    return 0;
  }
  ++entriesTaken;

  // A read-only entry is skipped, or made writable before anything else, so
  // that it stays writable even when it is then answered No. A dry run
  // changes nothing, this bit included.
  if (entry.attributes & kAttrReadOnly) {
    if (!settings.overrideReadOnly) {
      noteFailure();
      if (settings.verbose) printDiagnostic(klir::kReadOnlySkipped, width, shownName(fullPath, stderr).c_str());
      return 0;
    }
    if (!settings.noAction &&
        setFoundAttributes(entryDirectory(), entry.name, entry.attributes & ~kAttrReadOnly) != 0) {
      noteFailure();
      if (settings.verbose) printDiagnostic(klir::kCannotUnprotect, width, shownName(fullPath, stderr).c_str());
      return 0;
    }
  }

  // A dry run asks nothing: there is nothing to confirm.
  const bool asked = settings.promptEach && !settings.noAction;
  const bool listed = settings.promptEach || settings.verbose;
  if (listed) printListingLine(entry, shownName(fullPath, stdout), width);
  if (asked) {
    if (!askYesNo(klir::kEntryQuestion, fullPath)) return 0;
  } else if (listed) {
    putchar('\n');
  }
  if (settings.noAction) return 1;

  if (directory) {
    if (deleteFoundEntry(entryDirectory(), entry.name, true) == 0) return 1;
    noteFailure();
    reportFailure(fullPath);
    return 0;
  }

  // The zeros must be on the disk before the name goes: a wipe that failed
  // leaves the file in place and uncounted. And a file is wiped only when it
  // can then be deleted: zeros left under a name that stays would destroy
  // the data and keep the file. A symbolic link is deleted as itself;
  // whatever it points to is not touched.
  if (settings.zero && (checkFoundEntryDeletable(entryDirectory(), entry.name) != 0 ||
                        zeroFoundFile(entryDirectory(), entry.name) < 0)) {
    noteFailure();
    reportFailure(fullPath);
    return 0;
  }
  if (deleteFoundEntry(entryDirectory(), entry.name, false) != 0) {
    noteFailure();
    reportFailure(fullPath);
    return 0;
  }
  return 1;
}
