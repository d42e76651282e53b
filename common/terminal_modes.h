// The modes that bytes sent to a terminal can switch on and that the terminal
// keeps after the program that sent them has ended, and the bytes that switch
// them off again.
#pragma once

#include <cstddef>

// Follows bytes on their way to a terminal (the bytes of a shown file) for
// the modes they switch on that the terminal keeps after the program has
// ended: the alternate screen, mouse reporting, a hidden cursor, a
// line-drawing character set (designated or shifted in), application cursor
// keys and keypad, bracketed paste, focus reports, autowrap off, reverse
// video, insert and newline mode, a scrolling region, the colours, and
// window titles and icon names pushed on the terminal's stacks (a program
// that pushes its own title before setting it passes those bytes here too,
// so that a signal gives the user's title back). The bytes must come in
// the order the terminal receives them, cut anywhere. The host's way out
// switches off what is found on (restoreTerminalModesAt in
// platform/terminal.h).
void followTerminalModes(const char* bytes, size_t length);

// The most bytes takeTerminalModesReset() writes.
constexpr size_t kTerminalModesResetSize = 512;

// Writes into `out` the bytes that switch off the modes found on so far, and
// forgets them, so that they are sent once. Returns the number of bytes.
// Makes no call that a signal handler may not make.
size_t takeTerminalModesReset(char (&out)[kTerminalModesResetSize]);

// Forgets every mode followed, and the titles pushed.
void forgetTerminalModes();

// True while a window title pushed on the terminal's stack has not been
// popped (nor taken by takeTerminalModesReset()).
bool terminalTitlePushed();
// The same for an icon name.
bool terminalIconNamePushed();
