// LOFTRIM: wraps a COM program in an EXE header that needs no relocation.
#include "exit_status.h"
#include "loftrim_conversion.h"
#include "loftrim_texts.h"
#include "platform/platform_descriptors.h"
#include "platform/platform_media.h"

// Kept in the binary, never printed.
[[gnu::used]] static const char* const identification = loftrim::kIdentification;

int main(int argc, char** argv) {
  holdStandardDescriptors();
  // A file-size limit fails the write like a full disk, so that the partial
  // destination is removed rather than left behind by SIGXFSZ.
  treatFileSizeLimitAsFull();
  LoftrimCommandLine commandLine(argc, argv);
  commandLine.scanOptions();
  LoftrimConversion conversion;
  return finishRun(conversion.run(commandLine));
}
