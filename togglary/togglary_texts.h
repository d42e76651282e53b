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

// What the host says about the keyboard it reached, after a change: where
// the states went is not where the user may look.
constexpr char kKeyboardNote[] = "togglary: %s";

}  // namespace togglary
