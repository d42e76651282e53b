// CMOS: shows the clock, the power-on diagnostics, the equipment and a dump
// of the battery-backed CMOS RAM of a PC/AT, from the chip or a saved image.
#include <cstdio>
#include <string>

#include "cmos_command_line.h"
#include "cmos_reports.h"
#include "cmos_snapshot.h"
#include "cmos_texts.h"
#include "code_page_437.h"
#include "exit_status.h"
#include "platform/platform.h"
#include "platform/platform_descriptors.h"
#include "prompts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const identification = kIdentification;

int main(int argc, char** argv) {
  holdStandardDescriptors();
  resetReportSwitches();
  CmosCommandLine commandLine(argc, argv);
  commandLine.scanOptions();

  if (!anyReportSwitchedOn()) {
    printDiagnostic("%s", kPleaseSpecify);
    printCmosHelp('/');
    return finishRun(1);
  }

  // One snapshot, taken before the first report, so every report shows the
  // same moment.
  CmosImage image;
  CmosReadError failure;
  if (!readCmosImage(image, failure)) {
    fflush(stdout);
    // The reason may hold the image file's name, which is shown safely.
    fprintf(stderr, kCannotRead, shownName(readFailureReason(failure).c_str(), stderr).c_str());
    if (portsFailed(failure)) fputs(kImageHint, stderr);
    return finishRun(1);
  }

  std::string report;
  if (showDateTime) report += dateTimeReport(image, countryInfo());
  if (showStatus) report += diagnosticsReport(image);
  if (showEquipment) report += equipmentReport(image);
  if (showDump) report += hexDumpReport(image);
  // A report that did not reach its file (a full disk, a closed pipe) is a
  // failure, not a success.
  writeCp437(stdout, report.data(), report.size());
  return finishRun();
}
