// TOGGLARY: sets, clears or toggles Num Lock, Caps Lock and Scroll Lock.
#include <cstdio>

#include "exit_status.h"

#include "platform/terminal.h"
#include "togglary_command_line.h"
#include "togglary_texts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const kIdentification = togglary::kIdentification;
[[gnu::used]] static const char* const kUnusedAttributeMessage = togglary::kUnusedAttributeMessage;

int main(int argc, char** argv) {
  KeyboardLocks& locks = consoleKeyboardLocks();
  // The lock states are read before the options, so that the options and the
  // help screen start from the states in force.
  uint16_t shiftState = 0;
  const char* reason = "";
  bool readable = locks.read(shiftState, reason);
  LockSwitches switches = switchesFromShiftState(shiftState);

  TogglaryCommandLine commandLine(argc, argv, switches);
  commandLine.scanOptions();

  // A state that cannot be read or written is a failure, never a silent
  // success.
  if (!readable) {
    fprintf(stderr, togglary::kCannotRead, reason);
    return finishRun(1);
  }
  if (!locks.write(shiftStateWithSwitches(shiftState, switches), reason)) {
    fprintf(stderr, togglary::kCannotWrite, reason);
    return finishRun(1);
  }
  if (commandLine.argCount != 0) puts(togglary::kExtraneous);
  return finishRun();
}
