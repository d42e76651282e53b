// VULT: the extended directory listing.
#include <cstdio>

#include "exit_status.h"
#include "platform/platform_descriptors.h"
#include "vult_options.h"
#include "vult_scan.h"
#include "vult_settings.h"
#include "vult_texts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const kIdentification = vult_text::kIdentification;

int main(int argc, char** argv) {
  holdStandardDescriptors();
  resetVultSettings();
  VultCommandLine commandLine(argc, argv);
  commandLine.scanOptions();
  return finishRun(runVult(commandLine.args.data(), commandLine.argCount));
}
