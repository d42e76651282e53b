// KANTREL: converts an EXE program with a plain memory image into a COM
// program or a BIN image.
#include "exit_status.h"
#include "kantrel_conversion.h"
#include "kantrel_texts.h"
#include "platform/platform_descriptors.h"
#include "platform/platform_media.h"

// Kept in the binary, never printed.
[[gnu::used]] static const char* const identification = kantrel::kIdentification;

int main(int argc, char** argv) {
  holdStandardDescriptors();
  // A file-size limit fails the write like a full disk, so that the partial
  // destination is removed rather than left behind by SIGXFSZ.
  treatFileSizeLimitAsFull();
  KantrelCommandLine commandLine(argc, argv);
  commandLine.scanOptions();
  KantrelConversion conversion;
  return finishRun(conversion.run(commandLine));
}
