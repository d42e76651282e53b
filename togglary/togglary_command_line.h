// TOGGLARY's command line and the lock switches it drives.
#pragma once

#include <cstdint>

#include "command_line.h"

// The three lock switches, 0 or 1, in the order of the help screen.
struct LockSwitches {
  int16_t numLock = 0;
  int16_t capsLock = 0;
  int16_t scrollLock = 0;
};

// The switches as the shift state has them, and the shift state with the
// lock bits replaced by the switches (every other bit as it was).
LockSwitches switchesFromShiftState(uint16_t shiftState);
uint16_t shiftStateWithSwitches(uint16_t shiftState, const LockSwitches& switches);

class TogglaryCommandLine : public CommandLine {
 public:
  TogglaryCommandLine(int argc, char** argv, LockSwitches& switches);

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

 private:
  LockSwitches& switches_;
  FlagOption flags_[3];
  OptionSyntax syntax_;
};
