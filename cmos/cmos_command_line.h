// CMOS's command line: the four report switches and the help screen.
#pragma once

#include <cstdint>

#include "command_line.h"

// The report switches (0 or 1), in the order the reports are printed.
extern int16_t showDateTime;   // d
extern int16_t showStatus;     // s
extern int16_t showEquipment;  // e
extern int16_t showDump;       // x

// Puts the switches at their defaults: every report but the dump.
void resetReportSwitches();

// True when at least one report is switched on.
bool anyReportSwitchedOn();

// Prints the help screen with `switchChar` in its entries and the switches'
// current state.
void printCmosHelp(char switchChar);

// The letters d, s, e, x with '+', '-' or toggle; "a" or "all" as a whole
// option text for every report; "?" or "help" for the help screen. Every
// option error ends the program with exit status 1.
class CmosCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

 protected:
  const char* handleGroup(const char* group) override;
};
