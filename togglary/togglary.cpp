// TOGGLARY: sets, clears or toggles Num Lock, Caps Lock and Scroll Lock.
#include <cstdio>

#include "exit_status.h"
#include "platform/platform_console.h"
#include "platform/platform_descriptors.h"
#include "prompts.h"
#include "togglary_command_line.h"
#include "togglary_texts.h"

// Carried in the program, never printed.
[[gnu::used]] static const char* const kIdentification = togglary::kIdentification;
[[gnu::used]] static const char* const kUnusedAttributeMessage = togglary::kUnusedAttributeMessage;

namespace {

// Says why no keyboard was reached: each place tried, in the order tried.
void reportNothingReached(const KeyboardSearch& search) {
  fprintf(stderr, togglary::kCannotRead, search.notReached.c_str());
  fputs(search.placesTried.c_str(), stderr);
}

// Writes the new states and reads them back: a keyboard that keeps a state
// (an X server that refuses to set an indicator) is a failure, not silence.
bool writeLocks(KeyboardLocks& locks, uint16_t shiftState) {
  const char* reason = "";
  if (!locks.write(shiftState, reason)) {
    fprintf(stderr, togglary::kCannotWrite, reason);
    return false;
  }
  uint16_t now = 0;
  if (!locks.read(now, reason)) {
    fprintf(stderr, togglary::kCannotRead, reason);
    return false;
  }
  bool taken = true;
  for (int bit = 0; bit < 3; ++bit) {
    uint16_t lock = static_cast<uint16_t>(kScrollLock << bit);
    if ((now & lock) != (shiftState & lock)) {
      fprintf(stderr, togglary::kNotTaken, togglary::kLockNames[bit]);
      taken = false;
    }
  }
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  KeyboardSearch search;
  KeyboardLocks* locks = findKeyboardLocks(search);
  // The lock states are read before the options, so that the options and the
  // help screen start from the states in force.
  uint16_t shiftState = 0;
  const char* reason = "";
  bool readable = locks != nullptr && locks->read(shiftState, reason);
  LockSwitches switches = switchesFromShiftState(shiftState);

  TogglaryCommandLine commandLine(argc, argv, switches);
  commandLine.scanOptions();

  // A state that cannot be read or written is a failure, never a silent
  // success.
  if (locks == nullptr) {
    reportNothingReached(search);
    noteFailure();
  } else if (!readable) {
    fprintf(stderr, togglary::kCannotRead, reason);
    noteFailure();
  } else {
    const uint16_t wanted = shiftStateWithSwitches(shiftState, switches);
    if (!writeLocks(*locks, wanted)) noteFailure();
    // Someone logged in remotely as root would take the change for their own.
    if (!search.afterChange.empty() && wanted != shiftState) {
      fprintf(stderr, togglary::kKeyboardNote, search.afterChange.c_str());
    }
    if (!search.afterWrite.empty()) fprintf(stderr, togglary::kKeyboardNote, search.afterWrite.c_str());
  }
  if (!failureNoted() && commandLine.argCount != 0) putDiagnostic(togglary::kExtraneous);
  return finishRun();
}
