// The host layer's console: the keyboard and screen of the controlling
// terminal (/dev/tty, never standard input or output), the beep, the screen
// size, and whether code page 437 text must be turned into UTF-8 (the
// conversion itself is in code_page_437.h). The keyboard lock states are in
// platform_console.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------- keyboard

// readKey() result when there is no keyboard (no controlling terminal, or it
// hung up). Every prompt then takes the answer that changes nothing.
constexpr int kNoKeyboard = -1;

// Key codes as the programs see them.
constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEscape = 27;
constexpr int kKeyExtended = 0xE0;  // first code of a cursor key
constexpr int kKeyFunction = 0;     // first code of a function key

// Reads one key, waiting, without echo. A cursor or function key gives two
// codes (0xE0 or 0, then its scan code); the second comes from the next call.
// Reports that the terminal sends on its own are dropped: control sequences
// such as cursor position reports and device attributes, and strings (OSC,
// DCS, APC, PM, SOS) up to their BEL or ST, such as a colour report. Returns
// kNoKeyboard when there is no keyboard.
int readKey();

// readKeyOrContinued() and readKeyUnlessContinued() result: the program was
// stopped (Ctrl-Z) and went on (fg) while it waited for the key, or before.
constexpr int kContinuedAfterStop = -2;

// How many times the program has gone on (fg) after a stop (Ctrl-Z): the
// shell may have written on the screen meanwhile and the cursor stands
// below what it wrote, so a caller that notes the count can tell when to
// show its prompt or progress text again. Stops are counted from the first
// call (or the first key read) on, and from then on every stop gives the
// terminal back as restoreTerminal() does; going on takes the key mode again
// only when the program was in it. Where programs are never stopped
// (Windows) it stays 0.
uint32_t continuesAfterStop();

// As readKey(), but returns kContinuedAfterStop when continuesAfterStop() is
// no longer `continuesSeen`, at once or as soon as the program goes on while
// it waits for the key. The key mode is taken again by then.
int readKeyUnlessContinued(uint32_t continuesSeen);

// As readKey(), but returns kContinuedAfterStop, once, when the program went
// on after a stop since the last call or while it waited: others (the
// shell) may have written on the screen meanwhile, and a program that keeps
// its own model of the screen draws it again before it waits anew. The key
// mode is taken again by then. Where programs are never stopped (Windows)
// it is readKey().
int readKeyOrContinued();

// True when a key (or the second code of a two-code key) is waiting.
bool keyWaiting();

// True when the controlling terminal can be opened for keys.
bool hasKeyboard();

// Takes the keyboard for a question about to be shown: keys one at a time,
// not echoed, without reading one. A key typed the moment the question
// shows is then its answer; taken after the question, the terminal (or the
// console's line editing) could echo that key first, or hold it back.
// False when there is no keyboard.
bool takeKeyboard();

// Restores the terminal mode that was in force before the first key read,
// and switches off the modes that restoreTerminalModesAt() asks for. Called on
// every way out: exit, every signal whose default action ends the
// program (SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, the user and
// real-time signals ...), a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT
// ...), and SIGTSTP, after which the key mode is taken again on SIGCONT. A
// handler that stood before still takes the signal afterwards. A program
// calls it itself only before it hands the terminal to someone else.
void restoreTerminal();

// ---------------------------------------------------------------- modes left behind

// From now on, every way out that restoreTerminal() covers switches off, on
// `descriptor` (the terminal they went to), the modes that the bytes given
// to followTerminalModes() (terminal_modes.h) switched on and left on. A
// stop (Ctrl-Z) switches them off too; they are not switched on again when
// the program goes on.
void restoreTerminalModesAt(int descriptor);

// ---------------------------------------------------------------- console

// Writes straight to the console (the terminal), not through standard
// output: prompts that must be seen even when output is redirected. Code page
// 437 bytes are shown as their glyphs in a UTF-8 locale. Does nothing when
// there is no terminal.
void consoleWrite(const char* bytes, size_t length);
void consoleWrite(const char* text);
void consolePutChar(char c);

// Writes bytes to the terminal exactly as given, with no code page
// translation (for a caller that keeps its own model of the screen). Does
// nothing when there is no terminal.
void consoleWriteRaw(const char* bytes, size_t length);

// Erases the line where the cursor stands on `stream`, a terminal, and
// returns to its start, after what the stream already holds.
void eraseTerminalLine(FILE* stream);

// Moves the cursor on `stream`, a terminal, `rowsUp` rows up to the start
// of that row and erases everything from there to the end of the screen,
// after what the stream already holds: text that wrapped onto several rows
// goes from its first row.
void eraseTerminalRowsFrom(FILE* stream, int rowsUp);

// True when the terminal's locale uses UTF-8, so that it takes its input as
// UTF-8 rather than one byte a cell.
bool consoleUsesUtf8();

// The descriptor of the controlling terminal, or -1 when there is none; for
// console services of the host layer that talk to the terminal themselves.
int consoleDescriptor();

// Sounds the bell for about `milliseconds` (a BEL on the terminal; the tone
// ioctl on a Linux virtual console). Nothing when there is no terminal.
void beep(unsigned hertz, unsigned milliseconds);

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

// The size of the terminal; 25 x 80 when it cannot be read.
ScreenSize screenSize();

// ---------------------------------------------------------------- code page 437

// True when code page 437 text written to `stream` must be turned into
// UTF-8 (writeCp437 in code_page_437.h): the encoding of text follows the
// locale (LC_CTYPE), whatever the stream is (terminal, file or pipe). In any
// other locale, the C and POSIX locales included, every byte goes out
// unchanged.
bool cp437NeedsTranslation(FILE* stream);

// Writes the UTF-8 that writeCp437 made of code page 437 text to `stream`,
// after what the stream already holds. True when all of it was written.
bool writeTranslatedCp437(FILE* stream, const char* text, size_t size);
