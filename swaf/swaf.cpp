// SWAF: spreads one file over a set of removable media as SWA files (PUT)
// and puts it back together from them, given in any order (GET).
#include <cstdio>
#include <cstring>
#include <string>

#include "exit_status.h"
#include "file_search.h"
#include "platform/platform.h"
#include "platform/platform_descriptors.h"
#include "platform/platform_media.h"
#include "prompts.h"
#include "swa_header.h"
#include "swaf_command_line.h"
#include "swaf_console.h"
#include "swaf_get.h"
#include "swaf_put.h"
#include "swaf_texts.h"

namespace {

// Carried in the program, never printed.
[[gnu::used]] const char* const kIdentification = swaf_text::kIdentification;

[[noreturn]] void usageError(const char* message) {
  putDiagnostic(message);
  printUsage(swaf_text::kUsage, stderr);
  endRun(1);
}

// The drive and directory where the SWA files lie, from the <drive>
// argument: its drive part (the current drive when it has none) and its
// directory part. A last component that leads to an existing directory
// counts as a directory, as a user means "/media/usb" or "D:\mnt\usb": a
// link to one, or a volume mounted there, included (the SWA files then go
// onto that medium, never beside its name on another). The directory is
// written with the host's own separator, and so joined to the file name, so
// that the name shown reads as the user's system writes its paths.
void mediaPlace(const char* driveArgument, std::string& drive, std::string& directory) {
  FileSpec spec(driveArgument);
  if (!spec.name.empty() && leadsToDirectory(driveArgument)) spec.takeNameAsDirectory();
  drive = spec.drive;
  if (drive.empty()) drive = std::string(1, char('A' + currentDrive())) + ":";
  directory = spec.directory;
  useHostSeparator(directory);
}

// No diskette can bring a missing drive: a drive without its directory is
// reported before any prompt, naming the variable that maps it on a host
// that maps drives through the environment.
bool driveMapped(const std::string& swaPath) {
  std::string host;
  if (hostPath(swaPath.c_str(), host)) return true;
  fflush(stdout);
  const std::string variable = driveVariable(swaPath.c_str());
  const std::string shown = shownName(swaPath.c_str(), stderr);
  if (variable.empty()) {
    fprintf(stderr, swaf_text::kDriveMissing, errorText(currentError()), shown.c_str());
  } else {
    fprintf(stderr, swaf_text::kDriveNotMapped, errorText(currentError()), shown.c_str(), variable.c_str());
  }
  noteFailure();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  SwafCommandLine commandLine(argc, argv);
  commandLine.scanOptions();
  const int16_t count = commandLine.argCount;
  const uint16_t operation = commandLine.operation;

  if (count == 0 && operation == 0) {
    printSwafHelp('/');
    return finishRun(1);
  }
  if (operation == 0) usageError(swaf_text::kSpecifyOne);
  if (count < 1 || count > 2) usageError(swaf_text::kArgumentCount);
  if (!obtainTransferBuffer()) usageError(swaf_text::kNoBufferMemory);

  const char* file = commandLine.args[0];
  FileSpec fileSpec(file);
  std::string drive;
  std::string directory;
  mediaPlace(count == 2 ? commandLine.args[1] : "A:", drive, directory);
  std::string swaPath = drive + directory + swaFileName(fileSpec.name);

  if (operation == (kGet | kPut)) usageError(swaf_text::kOnlyOne);
  printf(swaf_text::kBanner, swaf_text::kMajor, swaf_text::kMinor);
  if (!driveMapped(swaPath)) return finishRun(1);
  treatFileSizeLimitAsFull();
  if (operation == kGet) return finishRun(swafGet(file, swaPath, drive.c_str()));
  return finishRun(swafPut(file, swaPath, drive.c_str(), fileSpec.name.c_str()));
}
