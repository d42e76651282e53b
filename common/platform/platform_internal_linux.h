// Pieces that the Linux host's own files share; nothing but those files and
// their tests includes this.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/platform_cmos.h"
#include "platform/platform_console.h"

// The DOS attribute bits of a host entry: its file type, whether its owner
// may write it, and its name (a leading dot hides it, "." and ".." aside).
uint16_t attributesOf(mode_t type, bool ownerMayWrite, const char* name);

// The permission bits of `mode` with the read-only attribute as given:
// read-only clears all three write bits, writable sets the owner's.
mode_t modeWithAttributes(mode_t mode, uint16_t attributes);

// Why the console on screen (/dev/tty0) was not taken.
enum class ConsoleProblem : uint8_t {
  kNone,
  kCannotOpen,            // it could not be opened: `consoleError`
  kHeldByDisplayServer,   // a display server shows graphics there and ignores its flags
};

// Why the X display in DISPLAY was not taken.
enum class DisplayProblem : uint8_t {
  kNone,
  kNotNamed,              // DISPLAY is not set
  kNoLibrary,             // libX11 cannot be loaded: `libraryError`
  kCannotOpen,            // no connection to the display
  kNoKeyboardExtension,   // the server has no X keyboard extension
  kNoAnswer,              // it took the connection and did not answer in time
};

// Where the Linux keyboard search looked and what it found at each place;
// findKeyboardLocks words it as the KeyboardSearch report.
struct LinuxKeyboardSearch {
  bool hasTerminal = false;      // there is a controlling terminal (not a virtual console)
  ConsoleProblem console = ConsoleProblem::kNone;
  int consoleError = 0;          // the error number for kCannotOpen
  DisplayProblem display = DisplayProblem::kNone;
  const char* displayName = "";  // DISPLAY as set
  const char* libraryError = ""; // the loader's reason for kNoLibrary
  bool wayland = false;          // WAYLAND_DISPLAY is set
  int displayWaitSeconds = 0;    // how long kNoAnswer waited
  bool onDisplay = false;        // the locks found are the X display's
  // The locks found are those of the console on screen, which is not the
  // user's own terminal; consoleName names it (/dev/ttyN, or /dev/tty0).
  bool onForegroundConsole = false;
  char consoleName[24] = "/dev/tty0";
};

// The lock states of the X display in DISPLAY through the X keyboard
// extension, or nullptr with the problem noted in `search`.
KeyboardLocks* displayKeyboardLocks(LinuxKeyboardSearch& search);

// Why /dev/port did not open, in the words of the failure's reason: from the
// error of open(), the effective user and the kernel's lockdown file
// ("none [integrity] ...", empty when there is none).
CmosReadError portOpenFailure(int error, bool root, const std::string& lockdownFile);
