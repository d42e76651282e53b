// TOGGLARY's texts: banner, usage line, option entries and messages.
#pragma once

namespace togglary {

constexpr char kBanner[] = "TOGGLARY  V%d.%02d Set the keyboard lock states.\n";
constexpr int kMajor = 1;
constexpr int kMinor = 0;
// Carried in the program, never printed.
inline constexpr char kIdentification[] = "@(#) TOGGLARY\t1.00 (Brindle Tool Suite) Jun 21 1993";
// The attribute message that the shared option texts carry; TOGGLARY never
// shows it, but carries it like the other programs of the suite.
inline constexpr char kUnusedAttributeMessage[] =
    "Unrecognised attribute '%c' in \"%s\".  Use N, D, V, R, A, S, or H.\n";
constexpr char kUsage[] = "TOGGLARY [/Help] [/Options[-|+]]";
constexpr char kNumLockEntry[] = " %cn%c Alter the state of NUMLOCK         ";
constexpr char kCapsLockEntry[] = " %cc%c Alter the state of CAPS LOCK       ";
constexpr char kScrollLockEntry[] = " %cs%c Alter the state of SCROLL LOCK     \n";
constexpr char kExtraneous[] = "Extraneous parts of the command line have been ignored.";
constexpr char kCannotRead[] = "togglary: the keyboard lock states cannot be read: %s\n";
constexpr char kCannotWrite[] = "togglary: the keyboard lock states cannot be written: %s\n";
constexpr char kNotTaken[] = "togglary: the keyboard kept its %s state as it was\n";
constexpr const char* kLockNames[] = {"Scroll Lock", "Num Lock", "Caps Lock"};

// Where no keyboard was reached: the reason, then one line for each place
// tried, in the order tried.
constexpr char kNothingReached[] = "neither a console keyboard nor an X display was reached";
constexpr char kNoTerminal[] = "  There is no controlling terminal.\n";
constexpr char kNotAConsole[] = "  The terminal is not a Linux virtual console.\n";
constexpr char kNoDisplayNamed[] = "  No X display is named (DISPLAY is not set).\n";
constexpr char kNoXLibrary[] = "  The X library for the display \"%s\" cannot be loaded: %s.\n";
constexpr char kDisplayCannotOpen[] = "  The X display \"%s\" cannot be opened.\n";
constexpr char kNoKeyboardExtension[] = "  The X display \"%s\" has no X keyboard extension.\n";
constexpr char kDisplayNoAnswer[] =
    "  The X display \"%s\" took the connection but did not answer within %d seconds.\n";
constexpr char kConsoleCannotOpen[] = "  The console on screen (/dev/tty0) cannot be opened: %s.\n";
constexpr char kConsoleHint[] =
    "  Only root may change it from another terminal: run togglary at a virtual console,\n"
    "  in an X session, or as root.\n";
constexpr char kConsoleHeld[] =
    "  The console on screen (/dev/tty0) is held by a display server, which ignores its flags.\n";
constexpr char kWaylandTried[] =
    "  WAYLAND_DISPLAY is set: Wayland gives programs no common way to change the lock\n"
    "  states; through XWayland (the display in DISPLAY) only X programs see them.\n";
// Said on standard error after a change made on the console on screen, which
// is not the user's own terminal (a remote login as root, a job without one).
constexpr char kConsoleChanged[] =
    "togglary: the lock states were changed on the keyboard of the console on screen (%s),\n"
    "  not on a terminal of this session.\n";
// Said on standard error after a change made through XWayland.
constexpr char kWaylandNote[] =
    "togglary: WAYLAND_DISPLAY is set: the lock states were changed on the X display \"%s\"\n"
    "  (XWayland), which only X programs see.\n";

}  // namespace togglary
