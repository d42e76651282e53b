// KLIR: deletes the files that match file specifications, with confirmation,
// read-only override, zeroing and directory removal.
#include <cstdio>
#include <cstring>
#include <string>

#include "exit_status.h"
#include "file_search.h"
#include "klir_command_line.h"
#include "klir_search.h"
#include "klir_settings.h"
#include "klir_texts.h"
#include "platform/platform.h"
#include "platform/platform_descriptors.h"
#include "prompts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const kIdentification = klir::kIdentification;

namespace {

// Shows what a specification will delete and asks; true for yes. The path
// is written as the entries deleted in it will be named.
bool confirmSpecification(const FileSpec& spec) {
  const KlirSettings& settings = klirSettings;
  std::string directory = spec.directory;
  useHostSeparator(directory);
  printf(klir::kPathLine, shownName(spec.drive.c_str(), stdout).c_str(),
         shownName(directory.c_str(), stdout).c_str());
  printf(klir::kFilespecLine, shownName(spec.name.c_str(), stdout).c_str());
  if (settings.subdirectories) puts(klir::kSubdirectoriesWarning);
  if (settings.zero) puts(klir::kZeroWarning);
  if (settings.removeDirectories) puts(klir::kDirectoriesWarning);
  if (settings.overrideReadOnly) puts(klir::kReadOnlyWarning);
  return askYesNo(klir::kConfirmQuestion);
}

// An operand that matched only directories, without d, did nothing that was
// asked: each directory is named with the hint, and the run has failed.
void reportDirectoriesPassed(const KlirSearch& search) {
  for (const std::string& path : search.directoriesPassed) {
    noteFailure();
    printDiagnostic(klir::kIsDirectory, shownName(path.c_str(), stderr).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  KlirCommandLine commandLine(argc, argv);
  commandLine.scanOptions();
  if (commandLine.argCount == 0) {
    putDiagnostic(klir::kIncorrectArguments);
    commandLine.showHelpWithSlash();
    return finishRun(1);
  }

  const KlirSettings& settings = klirSettings;
  uint64_t total = 0;
  for (int i = 0; i < commandLine.argCount; ++i) {
    const char* operand = commandLine.args[i];
    if (strcmp(operand, "-") == 0) {
      fflush(stdout);
      fputs(klir::kStandardInput, stderr);
      return finishRun(1);
    }
    FileSpec spec(operand);
    KlirSearch search(spec, settings.subdirectories, 0);
    search.mask = settings.mask;
    // A dry run deletes nothing, so there is nothing to confirm.
    const bool confirmed = settings.assumeYes || settings.promptEach || settings.noAction;
    if (!confirmed && !confirmSpecification(spec)) continue;

    int result = search.search("");
    if (result < 0) {
      noteFailure();
      break;
    }
    if (result == 0) {
      noteFailure();
      reportFailure(operand);
    } else {
      total += search.processed;
      if (search.entriesTaken == 0) reportDirectoriesPassed(search);
    }
  }
  printf(settings.noAction ? klir::kTotalsNoAction : klir::kTotals, total, total == 1 ? "" : "s");
  return finishRun();
}
