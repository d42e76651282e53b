/*
 * Converts between the shift-state word and three lock switches, and binds the letters n, c and s
 * to those switches so that option parsing writes straight into the caller's LockSwitches. The
 * help screen and the rewritten shift state both read that same object.
 */
#include "togglary_command_line.h"

#include <cstdio>

#include "platform/platform_console.h"
#include "togglary_texts.h"

LockSwitches switchesFromShiftState(uint16_t shiftState) {
  LockSwitches switches;
  switches.numLock = (shiftState & kNumLock) ? 1 : 0;
  switches.capsLock = (shiftState & kCapsLock) ? 1 : 0;
  switches.scrollLock = (shiftState & kScrollLock) ? 1 : 0;
  return switches;
}

uint16_t shiftStateWithSwitches(uint16_t shiftState, const LockSwitches& switches) {
  // Clears the three lock bits (0x70) and keeps every other bit, so 0xFFFF with all switches off
  // becomes 0xFF8F.
  shiftState &= 0xFF8F;
  if (switches.numLock) shiftState |= kNumLock;
  if (switches.capsLock) shiftState |= kCapsLock;
  if (switches.scrollLock) shiftState |= kScrollLock;
  return shiftState;
}

// Each flag holds a pointer into the caller's switches, which must outlive this object.
TogglaryCommandLine::TogglaryCommandLine(int argc, char** argv, LockSwitches& switches)
    : CommandLine(argc, argv),
      switches_(switches),
      flags_{{'n', &switches.numLock}, {'c', &switches.capsLock}, {'s', &switches.scrollLock}} {
  syntax_.usage = togglary::kUsage;
  syntax_.flags = flags_;
  syntax_.flagCount = 3;
}

void TogglaryCommandLine::showHelp(const char* optionText) {
  // The entries point at the live switches, so "/c /?" shows the states as /c left them.
  const HelpEntry entries[] = {{togglary::kNumLockEntry, &switches_.numLock},
                               {togglary::kCapsLockEntry, &switches_.capsLock},
                               {togglary::kScrollLockEntry, &switches_.scrollLock}};
  HelpScreen screen{togglary::kBanner, togglary::kMajor, togglary::kMinor, togglary::kUsage};
  screen.entries = entries;
  screen.entryCount = 3;
  printHelpScreen(screen, switchBefore(optionText));
}

void TogglaryCommandLine::showVersion() {
  printVersion(togglary::kBanner, togglary::kMajor, togglary::kMinor);
}

int TogglaryCommandLine::handleOption(const char* optionText) {
  return handleOptionLetters(optionText, syntax_);
}
