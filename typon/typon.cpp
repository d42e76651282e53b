// TYPON: prints Protext documents as paged plain text.
#include "exit_status.h"
#include "platform/platform_descriptors.h"
#include "typon_command_line.h"
#include "typon_run.h"
#include "typon_texts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const kIdentification = typon::kIdentification;

int main(int argc, char** argv) {
  holdStandardDescriptors();
  TyponCommandLine commandLine(argc, argv, typonSettings);
  commandLine.scanOptions();
  if (commandLine.argCount == 0) {
    // The help screen as after "/?".
    static const char helpRequest[] = "/?";
    commandLine.showHelp(helpRequest + 1);
    return finishRun(1);
  }
  return finishRun(printDocuments(commandLine.args.data(), commandLine.argCount, typonSettings));
}
